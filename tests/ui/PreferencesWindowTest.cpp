/*
 * Drives the preferences window by clicks and a key and checks the global settings after each
 * action. The settings get known values before the window opens, since its boxes must show them at
 * once. The colour picker is replaced through the window's pick callback, so clicking a row needs
 * no dialog.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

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
  PreferencesWindow* window = SingleWindow<PreferencesWindow>::show();
  EXPECT_TRUE(window->autostartBox()->isChecked());
  EXPECT_FALSE(window->levelZeroBox()->isChecked());
  window->autostartBox()->click();
  window->levelZeroBox()->click();
  EXPECT_FALSE(AnalyseAutostart);
  EXPECT_TRUE(NurEbeneNull);

  // A click on a row of the list edits its record type's base colour, the picker starting at it;
  // the shades follow, held at 255.
  const int noteRow = 4;
  QTableWidget* list = window->colourList();
  ASSERT_EQ(list->item(noteRow, 0)->text(), "NOTE");
  const auto clickRow = [list](int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 1)).center());
  };
  const QColor before = FarbeNOTE[0];
  QColor offered;
  // The colour goes in and out by reference: found here it is the offer, left here the choice,
  // which counts only on true.
  window->pick = [&](QColor& colour) {
    offered = colour;
    colour = QColor(10, 60, 250);
    return true;
  };
  clickRow(noteRow);
  EXPECT_EQ(offered, before);
  EXPECT_EQ(FarbeNOTE[0], QColor(10, 60, 250));
  // Shade n adds n * 20 to each channel: red 10 + 20 = 30, blue 250 + 20 held at 255; shade 5 has
  // red 10 + 100 = 110.
  EXPECT_EQ(FarbeNOTE[1], QColor(30, 80, 255));
  EXPECT_EQ(FarbeNOTE[5], QColor(110, 160, 255));
  window->pick = [](QColor&) { return false; };  // cancelled: nothing stored
  clickRow(noteRow);
  EXPECT_EQ(FarbeNOTE[0], QColor(10, 60, 250));

  window->greyButton()->click();
  for (const RecordColour& type : RecordColours()) EXPECT_EQ((*type.shades)[0], QColor(160, 160, 160)) << type.tag;
  EXPECT_EQ(FarbeHEAD[1], QColor(180, 180, 180));
  window->colourfulButton()->click();
  EXPECT_EQ(FarbeINDI[0], QColor(30, 150, 255));
  EXPECT_EQ(FarbeINDI[1], QColor(50, 170, 255));
  EXPECT_FALSE(window->greyButton()->autoDefault());

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window, &escape);
  // No event loop runs here to carry out a deferred delete, so it is delivered by its type before
  // ifOpen() is asked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(SingleWindow<PreferencesWindow>::ifOpen(), nullptr);
  EXPECT_FALSE(AnalyseAutostart);  // closing undoes nothing
}

}  // namespace
}  // namespace vnt::ui
