#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <gtest/gtest.h>

#include "TestApplication.h"
#include "core/LanguageFile.h"
#include "core/TextTable.h"
#include "ui/main/LanguageLoad.h"
#include "ui/platform/UiPlatform.h"

using namespace vnt;

namespace {

QString cancelCaption() {
  QDialogButtonBox buttons(QDialogButtonBox::Cancel);
  return buttons.button(QDialogButtonBox::Cancel)->text();
}

// Qt's own buttons follow every language load, and fall back to Qt's English for a language
// without a translation of Qt's.
TEST(ToolkitLanguage, StandardButtonsFollowTheLoadedLanguage) {
  vnt::test::TestApplication();
  const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(translations + "/qtbase_de.qm") || !QFileInfo::exists(translations + "/qtbase_fr.qm"))
    GTEST_SKIP() << "Qt's translations are not installed";
  const std::string savedName = AktuelleSprache();

  AktuelleSprache() = "deutsch";
  ui::languageLoadHooks().languageApplied();  // as every language load calls it
  EXPECT_EQ(cancelCaption(), "Abbrechen");
  EXPECT_TRUE(ui::applyToolkitLanguage("Français"));
  EXPECT_EQ(cancelCaption(), "Annuler");
  EXPECT_FALSE(ui::applyToolkitLanguage("Klingonisch"));
  EXPECT_EQ(cancelCaption(), "Cancel");

  AktuelleSprache() = savedName;
}

}  // namespace
