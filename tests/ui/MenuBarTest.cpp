#include <QApplication>
#include <gtest/gtest.h>

#include "TestApplication.h"

#include "app/MenuBar.h"
#include "app/NamedPictures.h"

using namespace vnt::app;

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
    QAction* item = MenuItem(row.name);
    EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut))) << row.name;
    if (row.role != QAction::TextHeuristicRole) {
      EXPECT_EQ(item->menuRole(), row.role) << row.name;
    }
  }
  EXPECT_TRUE(MenuItem("UntitledMenu0")->isSeparator());
  EXPECT_THROW(MenuItem("NoSuchItem"), std::out_of_range);
  EXPECT_EQ(MenuBar1(), MenuBar1());

  int saved = 0;
  AddMenuHandler("AblageSichern", [&] { ++saved; return true; });
  AblageSichern()->trigger();
  EXPECT_EQ(saved, 1);
}

TEST(Pictures, KeptOnceAndMissingOnesStayNull) {
  vnt::test::TestApplication();
  const QImage& flag = button_de();
  EXPECT_FALSE(flag.isNull());
  EXPECT_EQ(&flag, &button_de());
  // The icons are resources of the program itself, not of the test: missing here, and asked again.
  EXPECT_EQ(&Picture("NoSuchPicture"), &Picture("NoSuchPicture"));
  EXPECT_TRUE(Picture("NoSuchPicture").isNull());
  EXPECT_FALSE(Schieber().has_value());
}
