/*
 * Checks how the settings in VNT.pref are written, parsed and found at start. PreferencesText
 * turns the window tables, record colours and two options into text, and ApplyPreferencesText
 * checks the marker and reads the lines back, while ApplyPreferencesLine takes a single line.
 * Preferencessichern and PreferencesLaden choose the place: beside the program, directly in the
 * user's folder or in its folder "VNT". The settings are globals shared by all tests, so SetUp
 * resets them before each one, and the services are replaced by recorders that the tests read
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <optional>
#include <tuple>
#include <vector>

#include "core/LanguageFile.h"
#include "core/Notices.h"
#include "core/Preferences.h"
#include "core/RunLog.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "FailureWatch.h"
#include "FileFaults.h"
#include "TestServices.h"

namespace {

using Rgb = std::tuple<int, int, int>;
// Reduces a colour to its three channels, so that alpha plays no part in a comparison.
Rgb rgb(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

// The members stand in the order of the fields of a window line, top before left, so an expected
// value reads like the line it comes from.
struct Rect {
  long long top, left, width, height;
  bool operator==(const Rect&) const = default;
};
Rect slotRect(int slot) {
  return {vnt::Fenstertop[slot], vnt::Fensterleft[slot], vnt::Fensterwidth[slot], vnt::Fensterheight[slot]};
}
// Lets a failed comparison print the four numbers instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.top << "," << r.left << "," << r.width << "," << r.height;
}

std::string readFile(const QString& path) {
  QFile file(path);
  // A folder under this name cannot be opened either and gives the same text as a missing file.
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}
void writeFile(const QString& path, const std::string& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed assertion leaves only this helper: the test is marked as failed, but its caller runs
  // on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), static_cast<qint64>(text.size()));
}

bool noKey() { return false; }
bool keyDown() { return true; }

// Fresh defaults, a program folder and a user folder in a temporary place, and recorders for
// notices, the language chooser and language loads.
class PreferencesTest : public ::testing::Test {
 protected:
  // The tables are zeroed before VorgabenSetzen, so a slot that the defaults leave alone holds 0
  // and not a number from an earlier test.
  void SetUp() override {
    vnt::SetLanguages();
    vnt::Fenstertop.fill(0);
    vnt::Fensterleft.fill(0);
    vnt::Fensterwidth.fill(0);
    vnt::Fensterheight.fill(0);
    vnt::AnalyseAutostart = false;
    vnt::NurEbeneNull = false;
    vnt::VorgabenSetzen();
    vnt::ControlKeyDown = &noKey;
    vnt::FehlerprotokollAktuelleMethode().clear();

    ASSERT_TRUE(QDir().mkpath(program()));
    // Only the user's folder is made here. The folder "VNT" inside it is left out, because several
    // tests check who creates it.
    ASSERT_TRUE(QDir().mkpath(user()));
    places.programFolder = program().toStdString();
    places.userFolder = user().toStdString();

    vnt::Services recording;
    recording.showNotice = [this](const std::string& text, const std::string&) { notices.push_back(text); };
    recording.onGuiThread = [] { return true; };
    recording.language.showLanguageChooser = [this] { ++chooserShown; };
    // Only the path is noted and no text is loaded, so the messages compared through Text stay
    // those of SetLanguages.
    recording.language.loadLanguageFile = [this](const std::string& file) { languageLoads.push_back(file); };
    oldServices = vnt::test::InstallServices(std::move(recording));
  }
  // The recorders hold a pointer to this fixture, so the earlier services must be back before it
  // is destroyed; the key test is a global and would stay replaced for later tests.
  void TearDown() override {
    vnt::installServices(std::move(oldServices));
    vnt::ControlKeyDown = &vnt::platform::ControlHeld;
  }

  QString program() const { return temp.filePath("program"); }
  QString user() const { return temp.filePath("config"); }
  QString own() const { return temp.filePath("config/VNT"); }
  QString at(const QString& folder, const char* name) const { return QDir(folder).filePath(name); }

  std::vector<std::string> logLines() const { return vnt::FehlerprotokollAktuelleMethode().lines(); }
  bool logHas(const std::string& text) const {
    for (const auto& line : logLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  QTemporaryDir temp;
  vnt::PreferencesPlaces places;
  vnt::Services oldServices;
  std::vector<std::string> notices;
  std::vector<std::string> languageLoads;
  int chooserShown = 0;
};

// ---- format and writing

TEST_F(PreferencesTest, TextHoldsTwentyNineLinesInTheFixedOrder) {
  // A negative position is written as it stands; only reading raises it to 0.
  vnt::Fenstertop[7] = -12;
  vnt::AnalyseAutostart = true;
  const std::string text = vnt::PreferencesText();
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    const auto end = text.find('\n', from);
    // Without this stop a missing line end would never finish the loop: npos + 1 wraps to 0 and
    // the search would begin again at the first line.
    ASSERT_NE(end, std::string::npos) << "last line without line end";
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  // One marker line, 16 windows, 10 colours and 2 options make 29. Slots from 16 up can be read
  // but are not written.
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines[0], "25.05.2004");
  EXPECT_EQ(lines[1], "Fenster 0 :50:50:750:550:\t\tAusgabefenster");
  EXPECT_EQ(lines[5], "Fenster 4 :50:50:800:598:\t\tInfo");
  EXPECT_EQ(lines[8], "Fenster 7 :-12:50:600:400:\t\tFAM_Record");
  EXPECT_EQ(lines[16], "Fenster 15 :50:50:650:500:\t\tLanguage Editor");
  EXPECT_EQ(lines[17], "FarbeHEAD(0): 50#180#130");
  EXPECT_EQ(lines[18], "FarbeFAM(0): 180#200#70");
  EXPECT_EQ(lines[25], "FarbeSUBM(0): 100#100#255");
  EXPECT_EQ(lines[26], "Farbe_LOC(0): 255#128#0");
  EXPECT_EQ(lines[27], "AnalyseAutostart: ja");
  EXPECT_EQ(lines[28], "NurEbeneNull: nein");
}

TEST_F(PreferencesTest, WrittenSettingsReadBackUnchanged) {
  // Each slot and field gets a number of its own, so a mix-up shows. The sizes lie above the
  // minimums that reading enforces: slot 1 gets a width of 801, and its minimum is 750.
  for (int slot = 0; slot < 16; ++slot) {
    vnt::Fenstertop[slot] = 10 + slot;
    vnt::Fensterleft[slot] = 2000 + slot;
    vnt::Fensterwidth[slot] = 800 + slot;
    vnt::Fensterheight[slot] = 300 + slot;
  }
  vnt::SetBaseColour(vnt::FarbeNOTE, 1, 2, 3);
  vnt::SetBaseColour(vnt::Farbe_LOC, 250, 0, 99);
  vnt::AnalyseAutostart = true;
  vnt::NurEbeneNull = true;
  const std::string text = vnt::PreferencesText();

  // Goes back to the defaults first, so that the values checked below can only come from the text.
  vnt::VorgabenSetzen();
  vnt::AnalyseAutostart = false;
  vnt::NurEbeneNull = false;
  ASSERT_TRUE(vnt::ApplyPreferencesText(text));
  for (int slot = 0; slot < 16; ++slot)
    EXPECT_EQ(slotRect(slot), (Rect{10 + slot, 2000 + slot, 800 + slot, 300 + slot})) << slot;
  EXPECT_EQ(rgb(vnt::FarbeNOTE[0]), Rgb(1, 2, 3));
  // Shade k adds 20 × k to each channel and stops at 255. Here 1, 2, 3 becomes 101, 102, 103; in
  // the next check 250 + 20 is held at 255, while 0 and 99 become 20 and 119.
  EXPECT_EQ(rgb(vnt::FarbeNOTE[5]), Rgb(101, 102, 103));
  EXPECT_EQ(rgb(vnt::Farbe_LOC[1]), Rgb(255, 20, 119));
  EXPECT_TRUE(vnt::AnalyseAutostart);
  EXPECT_TRUE(vnt::NurEbeneNull);
}

TEST_F(PreferencesTest, WriterCreatesOwnFolderAndWritesTheSameBytesTwice) {
  // removeRecursively also returns true for a folder that does not exist, so this holds although
  // SetUp makes none.
  ASSERT_TRUE(QDir(own()).removeRecursively());
  ASSERT_TRUE(vnt::Preferencessichern(places));
  const std::string first = readFile(at(own(), "VNT.pref"));
  EXPECT_EQ(first, vnt::PreferencesText());
  // The second call meets an existing file and must replace it, not append to it.
  ASSERT_TRUE(vnt::Preferencessichern(places));
  EXPECT_EQ(readFile(at(own(), "VNT.pref")), first);
  EXPECT_TRUE(notices.empty());
}

TEST_F(PreferencesTest, WriterUsesTheFirstExistingPlaceAndLeavesTheOthers) {
  // directly in the user's folder wins over the folder "VNT", which is not created
  writeFile(at(user(), "VNT.pref"), "old direct\n");
  ASSERT_TRUE(vnt::Preferencessichern(places));
  EXPECT_EQ(readFile(at(user(), "VNT.pref")), vnt::PreferencesText());
  EXPECT_FALSE(QFileInfo::exists(own()));

  // beside the program wins over both
  writeFile(at(program(), "VNT.pref"), "old beside\n");
  writeFile(at(user(), "VNT.pref"), "untouched\n");
  ASSERT_TRUE(vnt::Preferencessichern(places));
  EXPECT_EQ(readFile(at(program(), "VNT.pref")), vnt::PreferencesText());
  EXPECT_EQ(readFile(at(user(), "VNT.pref")), "untouched\n");
}

TEST_F(PreferencesTest, WriterWithoutUserFolderWritesNothingSilently) {
  // The program's folder still exists, but it is used for writing only if it already holds a
  // VNT.pref, so nothing may appear there.
  places.userFolder.clear();
  EXPECT_FALSE(vnt::Preferencessichern(places));
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(QDir(program()).isEmpty());
}

TEST_F(PreferencesTest, FailedWriteIsShownAndKeepsTheOldFileAndTheOldCopies) {
  // the target is a folder, so the file cannot be created
  ASSERT_TRUE(QDir().mkpath(at(own(), "VNT.pref")));
  // Old copies are removed only after a write has succeeded; here the copy is all that is left and
  // must survive.
  writeFile(at(own(), "VNT.pref.alt"), "backup\n");
  vnt::test::FailureCollector failures;
  EXPECT_FALSE(vnt::Preferencessichern(places));
  EXPECT_EQ(failures.locations(), std::vector<std::string>{"Preferencessichern"});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], vnt::Text(54));
  EXPECT_EQ(readFile(at(own(), "VNT.pref.alt")), "backup\n");
}

// At quit the main window has closed, so the error handler shows nothing: every write that fails
// is told by text 54, once, and the file there stays as it was.
TEST_F(PreferencesTest, FailedWriteAtQuitIsShownOnceWhateverStepFailed) {
  struct Case {
    const char* what;
    bool ownFolder;  // the folder "VNT" exists and holds an old file
    bool readOnly;   // nothing can be made in the user's folder
    // The largest file size in bytes that the write may reach. The 29 lines need far more than
    // 100, so the second case breaks off part way, and RLIM_INFINITY sets no bound.
    rlim_t sizeLimit;
  };
  for (const Case& c : {Case{"folder VNT cannot be made", false, true, RLIM_INFINITY},
                        Case{"file cannot be written whole", true, false, 100}}) {
    SCOPED_TRACE(c.what);
    notices.clear();
    ASSERT_TRUE(QDir(own()).removeRecursively());
    if (c.ownFolder) writeFile(at(own(), "VNT.pref"), "old\n");
    vnt::Window1Open = false;
    vnt::test::FailureCollector reported;
    {
      // Both guards live only in this block, so they are gone before the checks read the file and
      // before the next case removes the folder. The optional keeps the lock out of the case that
      // needs a writable folder.
      std::optional<vnt::test::ReadOnlyFolder> locked;
      if (c.readOnly) locked.emplace(temp.path().toStdString(), user().toStdString());
      vnt::test::FileSizeLimit limit(c.sizeLimit);
      EXPECT_FALSE(vnt::Preferencessichern(places));
    }
    EXPECT_EQ(notices, std::vector<std::string>{vnt::Text(54)});
    EXPECT_EQ(reported.locations(), std::vector<std::string>{"Preferencessichern"});
    EXPECT_EQ(readFile(at(own(), "VNT.pref")), c.ownFolder ? "old\n" : "<missing>");
  }
}

TEST_F(PreferencesTest, SuccessfulWriteRemovesOldCopies) {
  writeFile(at(own(), "VNT.pref.alt"), "x");
  writeFile(at(program(), "VNT.pref.alt"), "x");
  ASSERT_TRUE(vnt::Preferencessichern(places));
  EXPECT_FALSE(QFileInfo::exists(at(own(), "VNT.pref.alt")));
  // the one beside the program goes only when the folder "VNT" holds none
  EXPECT_TRUE(QFileInfo::exists(at(program(), "VNT.pref.alt")));
  ASSERT_TRUE(vnt::Preferencessichern(places));
  EXPECT_FALSE(QFileInfo::exists(at(program(), "VNT.pref.alt")));
}

// ---- reading single lines

TEST_F(PreferencesTest, WindowLinesAreRaisedToTheirMinimums) {
  struct Case {
    const char* line;
    int slot;
    Rect expected;
  };
  // Top and left are raised to 0, width to 270 and height to 157; slot 1 needs a width of 750. A
  // missing or unreadable field counts as 0 and is then raised, so "x" gives 270. 13.9 is cut to
  // 13, and 1e3 is read as 1000.
  const Case cases[] = {
      {"fenster 2 :-5:-5:100:100:\t\tSuchfenster", 2, {0, 0, 270, 157}},
      {"Fenster 1 :60:70:400:500:\t\tEinstellungen", 1, {60, 70, 750, 500}},
      {"Fenster 0 :60:70:400:500:\t\tAusgabefenster", 0, {60, 70, 400, 500}},
      {"Fenster 3", 3, {0, 0, 270, 157}},
      {"Fenster 40 : 12 : 13.9 :x:1e3:", 40, {12, 13, 270, 1000}},
      {"FENSTERxyz", 0, {0, 0, 270, 157}},  // no slot number: slot 0
  };
  for (const Case& c : cases) {
    // Without fresh defaults a case could pass on numbers left by the one before it.
    vnt::VorgabenSetzen();
    vnt::ApplyPreferencesLine(c.line);
    EXPECT_EQ(slotRect(c.slot), c.expected) << c.line;
  }
}

TEST_F(PreferencesTest, WindowLinesForSlotsOutsideTheTablesAreIgnored) {
  // The bad numbers are one past the last slot, one below the first, and one too large for a
  // 64-bit integer.
  const std::string text = std::string("25.05.2004\n") + "Fenster 64 :1:1:999:999:\n" +
                           "Fenster -1 :1:1:999:999:\n" + "Fenster 99999999999999999999 :1:1:999:999:\n" +
                           "Fenster 5 :7:8:900:901:\n";
  ASSERT_TRUE(vnt::ApplyPreferencesText(text));
  EXPECT_EQ(slotRect(5), (Rect{7, 8, 900, 901}));  // lines after the bad ones are still read
  // Slots 0 and 63 are where a number forced into the range would land, so neither may hold the
  // 999.
  for (int slot : {0, 63}) EXPECT_NE(vnt::Fensterwidth[slot], 999) << slot;
}

TEST_F(PreferencesTest, OptionLines) {
  struct Case {
    const char* line;
    bool autostart;
  };
  // The value is the part after the first ": " and ends at the next one. Only "nein", in either
  // case, switches the option off; an empty value counts as yes.
  const Case cases[] = {
      {"AnalyseAutostart: nein", false}, {"analyseautostart: NEIN", false},
      {"AnalyseAutostart: ja", true},    {"AnalyseAutostart: ", true},
      {"AnalyseAutostart: nein: more", false},
      {"AnalyseAutostart:nein", true},  // no ": ": not an option line, the value stays
  };
  for (const Case& c : cases) {
    // Starting from true, a false can only come from the line itself.
    vnt::AnalyseAutostart = true;
    vnt::ApplyPreferencesLine(c.line);
    EXPECT_EQ(vnt::AnalyseAutostart, c.autostart) << c.line;
  }
  vnt::NurEbeneNull = false;
  vnt::ApplyPreferencesLine("NurEbeneNull: ja");
  EXPECT_TRUE(vnt::NurEbeneNull);
}

TEST_F(PreferencesTest, ColourLinesSetTheBaseAndDeriveTheShades) {
  vnt::ApplyPreferencesLine("farbeindi(0): 10#20#30");
  const Rgb indi[] = {{10, 20, 30}, {30, 40, 50}, {50, 60, 70}, {70, 80, 90}, {90, 100, 110}, {110, 120, 130}};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(rgb(vnt::FarbeINDI[k]), indi[k]) << k;

  struct Case {
    const char* line;
    vnt::ShadeArray* shades;
    Rgb base;
  };
  // Channels that are missing or not numbers become 0, 999 is held at 255 and -40 at 0, and a
  // fourth number is ignored. An empty value therefore gives black and does not keep the old
  // colour.
  const Case cases[] = {
      {"FarbeSOUR(0): 12", &vnt::FarbeSOUR, {12, 0, 0}},
      {"FarbeREPO(0): 999#-40#abc", &vnt::FarbeREPO, {255, 0, 0}},
      {"Farbe_LOC(0): 1#2#3#4", &vnt::Farbe_LOC, {1, 2, 3}},
      {"FarbeSUBN(0): ", &vnt::FarbeSUBN, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    vnt::ApplyPreferencesLine(c.line);
    EXPECT_EQ(rgb((*c.shades)[0]), c.base) << c.line;
    EXPECT_TRUE((*c.shades)[5].isValid()) << c.line;
  }
}

TEST_F(PreferencesTest, UnknownAndBrokenLinesChangeNothing) {
  // The text holds the 16 saved windows, the base colours and both options, so comparing it before
  // and after covers them at once.
  const std::string before = vnt::PreferencesText();
  for (const char* line : {"", ":", ": ", "Farbe", "FarbeXYZ(0): 1#2#3", "AnalyseAutostart:",
                           "Fenste", "\xff\xfe garbage", "NurEbeneNull :ja"})
    vnt::ApplyPreferencesLine(line);
  EXPECT_EQ(vnt::PreferencesText(), before);
}

TEST_F(PreferencesTest, ScrambledFileNeverLeavesASlotOrShadeOutOfBounds) {
  // lines glued from pieces of real lines, numbers of every size and stray bytes
  const std::string pieces[] = {"Fenster ", "fenster", "FarbeINDI(0)", "Farbe_LOC(0)", ": ", ":", "#", " ",
                          "-", "63", "64", "-1", "1e308", "1e400", "99999999999999999999", ".", "e",
                          "\t", "AnalyseAutostart", "nein", "\xc3\xa4", std::string(1, '\0'), "0x1F"};
  // The marker has to come first, or the whole text would be refused and none of the scrambled
  // lines read.
  std::string text = "25.05.2004\n";
  unsigned seed = 12345;
  for (int line = 0; line < 2000; ++line) {
    for (int n = 0; n < 8; ++n) {
      // A fixed seed and wrapping unsigned arithmetic give the same text on each run, so a failure
      // can be repeated. The index uses the upper bits because the low bits of such a generator
      // repeat after a short cycle.
      seed = seed * 1103515245u + 12345u;
      text += pieces[(seed >> 16) % std::size(pieces)];
    }
    text += (line % 3 == 0) ? "\r\n" : "\n";
  }
  ASSERT_TRUE(vnt::ApplyPreferencesText(text));
  // Goes over the whole table, not just the 16 saved slots, because a line may name any slot in
  // it.
  for (int slot = 0; slot < vnt::kWindowSlots; ++slot) {
    EXPECT_GE(vnt::Fenstertop[slot], 0);
    EXPECT_GE(vnt::Fensterleft[slot], 0);
  }
  for (const auto& entry : vnt::RecordColours())
    for (const QColor& shade : *entry.shades) EXPECT_TRUE(shade.isValid()) << entry.tag;
}

TEST_F(PreferencesTest, FileTextNeedsTheMarkerAndTheLastLineWins) {
  // The marker must match exactly: one trailing blank refuses the text, and its option line is not
  // applied. The carriage return of a Windows line end, as in the text below, does no harm.
  EXPECT_FALSE(vnt::ApplyPreferencesText("25.05.2004 \nNurEbeneNull: ja\n"));
  EXPECT_FALSE(vnt::ApplyPreferencesText(""));
  EXPECT_FALSE(vnt::NurEbeneNull);

  ASSERT_TRUE(vnt::ApplyPreferencesText(
      "25.05.2004\r\nFenster 4 :1:2:300:400:\r\nNurEbeneNull: ja\r\nFenster 4 :5:6:700:800:\r\n"));
  EXPECT_TRUE(vnt::NurEbeneNull);
  EXPECT_EQ(slotRect(4), (Rect{5, 6, 700, 800}));
}

// ---- reading at start

TEST_F(PreferencesTest, ControlHeldOpensOnlyTheChooser) {
  vnt::ControlKeyDown = &keyDown;
  writeFile(at(own(), "VNT.pref"), "25.05.2004\nFenster 0 :1:2:900:900:\n");
  writeFile(at(own(), "language.txt"), "<English>\n");
  vnt::PreferencesLaden(places);
  EXPECT_EQ(chooserShown, 1);
  EXPECT_TRUE(languageLoads.empty());
  // These are the defaults; the 1, 2, 900, 900 of the file must not arrive, as a held key skips
  // both files.
  EXPECT_EQ(slotRect(0), (Rect{50, 50, 750, 550}));
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_TRUE(logHas(" PreferencesLaden-Start"));
}

TEST_F(PreferencesTest, FileInOwnFolderIsReadAndItsLanguageLoaded) {
  writeFile(at(own(), "VNT.pref"), "25.05.2004\nFenster 0 :1:2:900:901:\nAnalyseAutostart: ja\n");
  writeFile(at(own(), "language.txt"), "<English>\n");
  vnt::PreferencesLaden(places);
  EXPECT_EQ(slotRect(0), (Rect{1, 2, 900, 901}));
  EXPECT_TRUE(vnt::AnalyseAutostart);
  EXPECT_EQ(chooserShown, 0);
  ASSERT_EQ(languageLoads.size(), 1u);
  EXPECT_EQ(QString::fromStdString(languageLoads[0]), at(own(), "language.txt"));
  EXPECT_TRUE(logHas(" Pfad der Datei VNT.pref: "));
  EXPECT_TRUE(logHas(" PrefGeladen=true"));
}

// Closing the chooser at the first start (Escape) keeps the built-in language; it is not asked again.
TEST_F(PreferencesTest, NoFilesOpenTheChooserOnce) {
  vnt::PreferencesLaden(places);
  EXPECT_EQ(chooserShown, 1);
  EXPECT_TRUE(languageLoads.empty());
  // The flag is logged as true even though no file was found, so this log line alone does not tell
  // that settings were read.
  EXPECT_TRUE(logHas(" PrefGeladen=true"));
  EXPECT_FALSE(QFileInfo::exists(at(own(), "VNT.pref")));
}

TEST_F(PreferencesTest, FileBesideProgramLooksForTheLanguageOnlyThere) {
  writeFile(at(program(), "VNT.pref"), "25.05.2004\nNurEbeneNull: ja\n");
  writeFile(at(own(), "VNT.pref"), "25.05.2004\nAnalyseAutostart: ja\n");
  writeFile(at(own(), "language.txt"), "<English>\n");
  vnt::PreferencesLaden(places);
  EXPECT_TRUE(vnt::NurEbeneNull);
  // The two files are not merged: the one beside the program ends the search, and the option in
  // the user's file stays unread.
  EXPECT_FALSE(vnt::AnalyseAutostart);
  EXPECT_TRUE(languageLoads.empty());
  EXPECT_EQ(chooserShown, 1);

  writeFile(at(program(), "language.txt"), "<English>\n");
  languageLoads.clear();
  vnt::PreferencesLaden(places);
  ASSERT_EQ(languageLoads.size(), 1u);
  EXPECT_EQ(QString::fromStdString(languageLoads[0]), at(program(), "language.txt"));
}

TEST_F(PreferencesTest, WrongMarkerOrUnreadableFileAppliesNothingAndGoesOn) {
  writeFile(at(own(), "language.txt"), "<English>\n");
  // An empty file can be read but lacks the marker. That brings no notice, and the language file
  // beside it is still loaded.
  writeFile(at(own(), "VNT.pref"), "");
  vnt::PreferencesLaden(places);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(languageLoads.size(), 1u);

  // a folder in place of the file cannot be read: notice 53, then the language file
  ASSERT_TRUE(QFile::remove(at(own(), "VNT.pref")));
  ASSERT_TRUE(QDir().mkpath(at(own(), "VNT.pref")));
  vnt::PreferencesLaden(places);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], vnt::Text(53));
  // The list was not cleared in between, so this is one load from each of the two starts.
  EXPECT_EQ(languageLoads.size(), 2u);
  EXPECT_EQ(slotRect(0), (Rect{50, 50, 750, 550}));
}

TEST_F(PreferencesTest, MissingFoldersSkipThePlace) {
  writeFile(at(program(), "language.txt"), "<English>\n");
  places.userFolder.clear();
  vnt::PreferencesLaden(places);
  // Without a VNT.pref the chooser opens even though a language file lies beside the program, and
  // that file is loaded as well.
  EXPECT_EQ(chooserShown, 1);
  EXPECT_EQ(languageLoads.size(), 1u);

  places.programFolder.clear();
  chooserShown = 0;
  languageLoads.clear();
  vnt::PreferencesLaden(places);
  EXPECT_EQ(chooserShown, 1);
  EXPECT_TRUE(languageLoads.empty());
}

// Starting reads and makes nothing: the folder "VNT" in the user's config location appears only
// when the preferences are written.
TEST_F(PreferencesTest, ReadingCreatesNoFolderWritingDoes) {
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  // Has to be set before DefaultPreferencesPlaces is called, since the user's folder is taken from
  // this variable.
  qputenv("XDG_CONFIG_HOME", user().toUtf8());
  const vnt::PreferencesPlaces defaults = vnt::DefaultPreferencesPlaces();
  EXPECT_EQ(defaults.userFolder, user().toStdString());
  vnt::PreferencesLaden(defaults);
  EXPECT_FALSE(QFileInfo::exists(own()));
  EXPECT_TRUE(vnt::Preferencessichern(defaults));
  EXPECT_TRUE(QFileInfo::exists(at(own(), "VNT.pref")));
  // A null array means that the variable was not set, which differs from set but empty, so it is
  // removed again. The checks above are EXPECT and not ASSERT, so a failing one still reaches this
  // step.
  if (savedConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", savedConfig);
}

}  // namespace
