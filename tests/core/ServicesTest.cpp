#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "LanguageTestSupport.h"
#include "core/LanguageFile.h"
#include "core/Notices.h"
#include "core/Services.h"
#include "core/TextTable.h"
#include "language/LanguageChoice.h"

namespace vnt {
namespace {

using ServicesTest = testing::LanguageFixture;

// Installing hands back the set it replaces, whole.
TEST_F(ServicesTest, InstallingReturnsTheFormerSet) {
  Services first;
  first.quit = [](int) {};
  const Services before = installServices(first);
  EXPECT_TRUE(before.showNotice);  // the fixture's
  const Services replaced = installServices(Services{});
  EXPECT_TRUE(replaced.quit);
  EXPECT_FALSE(replaced.showNotice);
  EXPECT_FALSE(services()->quit);
}

// Without any service the core still works: notices and clipboard texts go to standard error,
// the rest is skipped, questions are answered no, and a language loads and applies.
TEST_F(ServicesTest, EveryMemberLeftEmptyIsTheLeastStub) {
  installServices(Services{});  // the fixture puts its set back
  std::ostringstream printed;
  std::streambuf* const standardError = std::cerr.rdbuf(printed.rdbuf());
  PutOnClipboard("report");
  OpenUrl("https://a.example/");
  QuitApplication(3);
  hinweis("notice");
  std::cerr.rdbuf(standardError);
  EXPECT_EQ(printed.str(), "[clipboard]\nreport\n[notice] notice\n");
  EXPECT_TRUE(FehlerHinweis().empty());
  EXPECT_TRUE(clipboard.empty());
  EXPECT_TRUE(shown.empty());

  const std::string english = FindBuiltInLanguage("English")->text();
  LoadLanguageProperties({}, english);
  EXPECT_EQ(AktuelleSprache(), "English");
  LoadLanguageProperties({}, "");  // no lines: the chooser would open, there is none
  EXPECT_EQ(language::ApplyLanguage("Deutsch", FindBuiltInLanguage("Deutsch")->text()),
            language::ChoiceOutcome::Applied);
  EXPECT_EQ(AktuelleSprache(), "Deutsch");
  EXPECT_TRUE(welcome.empty());
  EXPECT_EQ(chooserShown, 0);
  EXPECT_TRUE(logLines().empty());
}

}  // namespace
}  // namespace vnt
