/*
 * Checks a run log that is filled line by line and then written to a file: how timed lines count
 * from a movable mark, how many lines are kept, what header the file gets and how the operating
 * system is worded. A test sets the shared tick counter before a timed line, since the count comes
 * from it. FileLines reads the written file back, so that its lines can be compared by position.
 */
#include <QFile>

#include "ErrorTestSupport.h"

using namespace vnt;
using RunLogTest = vnt::testing::ErrorFixture;

namespace {

// A file that cannot be opened gives the same empty list as an empty file, so callers check the
// number of lines before they index.
std::vector<std::string> FileLines(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  std::vector<std::string> lines;
  for (const QByteArray& line : file.readAll().split('\n')) lines.push_back(line.toStdString());
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // after the last line end
  return lines;
}

}  // namespace

TEST_F(RunLogTest, TimedLinesCountFromTheTimeMark) {
  RunLog& log = FehlerprotokollAktuelleMethode();
  ticks = 90;
  log.appendTimed(" PreferencesLaden-Start");
  ticks = 100;
  log.appendTimed(" +++ MyNewPicture: X=0 +++", /*moveMark=*/false);  // keeps the mark at 90
  ticks = 130;
  log.appendTimed(" Personenliste/Aufbau");
  log.append("plain");
  ticks = 120;  // a counter behind the mark gives a negative count
  log.appendTimed(" back");
  // Each count is ticks minus the mark: 90 - 0, 100 - 90, 130 - 90, then 120 - 130. The plain line
  // has no count and leaves the mark at 130.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"90 PreferencesLaden-Start", "10 +++ MyNewPicture: X=0 +++",
                                                    "40 Personenliste/Aufbau", "plain", "-10 back"}));
}

TEST_F(RunLogTest, TheLogKeepsTheNewest1001Lines) {
  RunLog& log = FehlerprotokollAktuelleMethode();
  for (int i = 1; i <= 1001; ++i) log.append(std::to_string(i));
  EXPECT_EQ(log.size(), 1001u);
  EXPECT_EQ(log.lines().front(), "1");
  log.append("1002");
  EXPECT_EQ(log.size(), 1001u);
  EXPECT_EQ(log.lines().front(), "2");
  for (int i = 0; i < 5000; ++i) log.append("more");
  EXPECT_EQ(log.size(), 1001u);
  EXPECT_EQ(log.lines().back(), "more");
}

TEST_F(RunLogTest, TheFileHasItsHeaderEvenForAnEmptyLogAndIsReplacedOnEachWrite) {
  ASSERT_TRUE(Fehlerprotokoll());
  auto lines = FileLines(logFile());
  // The log is still empty here, so these six lines are the header alone, its last one blank.
  // Logged lines therefore start at index 6 below.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], Text(42));
  // rfind from position 0 can match only at the start, which makes it a prefix test for lines
  // whose rest varies.
  EXPECT_EQ(lines[1].rfind("Bitte schicken Sie", 0), 0u);
  EXPECT_EQ(lines[2].rfind("Datum: ", 0), 0u);
  EXPECT_NE(lines[2].find("; Uhrzeit: "), std::string::npos);
  EXPECT_EQ(lines[3], "Betriebssystem: " + OperatingSystemText(CurrentOsInfo()));
  EXPECT_EQ(lines[4].rfind("Varnolt, Build-Version: ", 0), 0u);
  EXPECT_NE(lines[4].find("   "), std::string::npos);
  EXPECT_EQ(lines[5], "");

  FehlerprotokollAktuelleMethode().append("first");
  FehlerprotokollAktuelleMethode().append("second");
  ASSERT_TRUE(Fehlerprotokoll());
  lines = FileLines(logFile());
  ASSERT_EQ(lines.size(), 8u);  // replaced, not appended to
  EXPECT_EQ(lines[6], "first");
  EXPECT_EQ(lines[7], "second");
}

TEST_F(RunLogTest, NoFolderMeansNoFileAndNoReport) {
  SetRunLogFolder(folder() + "/missing");
  EXPECT_FALSE(Fehlerprotokoll());
  // A failed write shows only in the return value: no notice is raised and the log gains no line.
  EXPECT_TRUE(FehlerHinweis().empty());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(RunLogTest, OperatingSystemText) {
  struct Case {
    OsInfo os;
    const char* text;
  };
  // Named macOS versions are shortened, 13.4.1 to 13 and 10.9.5 to 10.9, while 14.1 and 10.8 fall
  // back to product name and full version.
  const std::vector<Case> cases = {
      {{"Mac OS", "macOS Ventura", "13.4.1", true, true}, "Mac OS X 13 (Ventura)"},
      {{"Mac OS", "OS X", "10.9.5", true, true}, "Mac OS X 10.9(Maverics)"},
      {{"Mac OS", "macOS", "10.15", true, true}, "Mac OS X 10.15 (Catalina)"},
      {{"Mac OS", "macOS", "11.2", true, true}, "Mac OS X 11 (Big Sur)"},
      {{"Mac OS", "macOS Sonoma", "14.1", true, true}, "Mac OS macOS Sonoma V 14.1"},
      {{"Mac OS", "macOS", "10.8", true, true}, "Mac OS macOS V 10.8"},
      {{"Mac OS", "Classic", "9.2", false, true}, "Mac OS "},
      {{"Windows", "Windows 7", "7", true, true}, "Windows 7 (64 Bit)"},
      {{"Windows", "Windows 10", "10", true, false}, "Windows Windows 10 10 (32 Bit)"},
      {{"Linux", "Debian GNU/Linux 12 (bookworm)", "6.1.0", true, true}, "Linux Debian GNU/Linux 12 (bookworm) 6.1.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(OperatingSystemText(c.os), c.text) << c.os.version;
}
