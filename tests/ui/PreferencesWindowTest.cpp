#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

#include "TestApplication.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "ui/tools/PreferencesWindow.h"

namespace vnt::ui {
namespace {

TEST(PreferencesWindowTest, OptionsColoursPresetsAndKeys) {
  test::TestApplication();
  SetLanguages();
  VorgabenSetzen();
  AnalyseAutostart = true;
  NurEbeneNull = false;
  PreferencesWindow* window = SingleWindow<PreferencesWindow>::get();
  EXPECT_TRUE(window->autostartBox()->isChecked());
  EXPECT_FALSE(window->levelZeroBox()->isChecked());
  window->autostartBox()->click();
  window->levelZeroBox()->click();
  EXPECT_FALSE(AnalyseAutostart);
  EXPECT_TRUE(NurEbeneNull);

  // A row of the list edits its record type's base colour; the shades follow, held at 255.
  const int noteRow = 4;
  ASSERT_EQ(window->colourList()->item(noteRow, 0)->text(), "NOTE");
  window->pick = [](QColor& colour) {
    colour = QColor(10, 60, 250);
    return true;
  };
  window->editRow(noteRow);
  EXPECT_EQ(FarbeNOTE[0], QColor(10, 60, 250));
  EXPECT_EQ(FarbeNOTE[1], QColor(30, 80, 255));
  EXPECT_EQ(FarbeNOTE[5], QColor(110, 160, 255));
  window->pick = [](QColor&) { return false; };  // cancelled: nothing stored
  window->editRow(noteRow);
  EXPECT_EQ(FarbeNOTE[0], QColor(10, 60, 250));
  window->editRow(99);  // below the last row: nothing

  window->greyButton()->click();
  for (const RecordColour& type : RecordColours()) EXPECT_EQ((*type.shades)[0], QColor(160, 160, 160)) << type.tag;
  EXPECT_EQ(FarbeHEAD[1], QColor(180, 180, 180));
  window->colourfulButton()->click();
  EXPECT_EQ(FarbeINDI[0], QColor(30, 150, 255));
  EXPECT_EQ(FarbeINDI[1], QColor(50, 170, 255));
  EXPECT_FALSE(window->greyButton()->autoDefault());

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window, &escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(SingleWindow<PreferencesWindow>::ifOpen(), nullptr);
  EXPECT_FALSE(AnalyseAutostart);  // closing undoes nothing
}

}  // namespace
}  // namespace vnt::ui
