#include <QApplication>
#include <gtest/gtest.h>

#include "TestApplication.h"

#include "ui/main/MenuBar.h"
#include "ui/platform/NamedPictures.h"
#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/TextTable.h"

#include <map>

using namespace vnt::ui;

TEST(MenuBar, ItemsByNameWithKindsShortcutsAndHandlers) {
  vnt::test::TestApplication();
  struct Row {
    const char* name;
    const char* shortcut;
    QAction::MenuRole role;
  };
  const Row rows[] = {
      {"FileMenu", "", QAction::TextHeuristicRole},
      {"AblageSichernals", "Ctrl+Shift+S", QAction::NoRole},
      {"AblageNeuladen", "Ctrl+R", QAction::NoRole},
      {"FileQuit", "Ctrl+Q", QAction::QuitRole},
      {"BearbeitenWeitersuchen", "Ctrl+G", QAction::NoRole},
      {"BearbeitenEinstellungen", "Ctrl+,", QAction::PreferencesRole},
      {"HelpLanguageEditor", "", QAction::NoRole},
      {"about", "Ctrl+I", QAction::AboutRole},
  };
  for (const Row& row : rows) {
    QAction* item = menuItem(row.name);
    EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut))) << row.name;
    if (row.role != QAction::TextHeuristicRole) {
      EXPECT_EQ(item->menuRole(), row.role) << row.name;
    }
  }
  EXPECT_TRUE(menuItem("UntitledMenu0")->isSeparator());
  EXPECT_THROW(menuItem("NoSuchItem"), std::out_of_range);
  EXPECT_EQ(programMenuBar(), programMenuBar());

  // The handler stays bound after the test: it must not point into the test's frame.
  static int saved = 0;
  const int before = saved;
  addMenuHandler("AblageSichern", [] { ++saved; return true; });
  saveItem()->trigger();
  EXPECT_EQ(saved, before + 1);
}

TEST(Pictures, KeptOnceAndMissingOnesStayNull) {
  vnt::test::TestApplication();
  const QImage& flag = button_de();
  EXPECT_FALSE(flag.isNull());
  EXPECT_EQ(&flag, &button_de());
  // The icons are resources of the program itself, not of the test: missing here, and asked again.
  EXPECT_EQ(&picture("NoSuchPicture"), &picture("NoSuchPicture"));
  EXPECT_TRUE(picture("NoSuchPicture").isNull());
  EXPECT_FALSE(splitterCursor().has_value());
}

// The bar reads the same before and after the first language load; the Language item shows the
// loaded language's flag, or no icon for a language without one.
TEST(MenuBar, CaptionsBeforeTheFirstLanguageLoadAreTheGermanOnes) {
  vnt::test::TestApplication();
  vnt::SetLanguages();
  std::map<std::string, QString> before;
  for (const vnt::CaptionText& caption : vnt::MenuCaptionTexts())
    if (!caption.helpTag) before[std::string(caption.name)] = menuItem(caption.name)->text();
  vnt::LanguageFlag() = QImage();
  recaptionMenus();
  for (const auto& [name, text] : before) EXPECT_EQ(menuItem(name)->text(), text) << name;
  EXPECT_TRUE(languageItem()->icon().isNull());

  QImage flag(20, 20, QImage::Format_ARGB32);
  flag.fill(Qt::red);
  vnt::LanguageFlag() = flag;
  recaptionMenus();
  EXPECT_FALSE(languageItem()->icon().isNull());
  vnt::LanguageFlag() = QImage();
  recaptionMenus();
  EXPECT_TRUE(languageItem()->icon().isNull());
}
