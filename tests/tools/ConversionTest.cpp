#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <stdexcept>
#include <fstream>
#include <sstream>
#include <optional>
#include <stop_token>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ConversionOracle.h"
#include "FailureWatch.h"
#include "FileFaults.h"
#include "WriterLeftovers.h"
#include "core/LanguageFile.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "document/Document.h"
#include "tools/Conversion.h"

namespace vnt::tools {
namespace {

class Conversion : public testing::Test {
 protected:
  static void SetUpTestSuite() { SetLanguages(); }

  QTemporaryDir dir;
  std::string source() const { return dir.filePath("in").toStdString(); }
  std::string target() const { return dir.filePath("out").toStdString(); }

  void write(const std::string& relative, const std::string& bytes) {
    const QString path = QDir(QString::fromStdString(source())).filePath(QString::fromStdString(relative));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  static std::string read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  std::vector<std::string> convert(const ConversionOptions& options) {
    std::vector<std::string> log;
    ConversionRun run(source(), target(), options, LanguageStrings(), [&log](const std::string& line) { log.push_back(line); });
    run.run(CollectFiles(source(), options));
    return log;
  }
  static std::string t(int n) { return LanguageStrings()[static_cast<std::size_t>(n)]; }
  static std::string t(int n, const std::string& var) { return WithVars(t(n), var); }
};

ConversionOptions plain() {
  ConversionOptions o;
  o.gedOnly = o.skipAnsel = o.headerNote = o.suffix = o.subfolders = o.skipUnknown = false;
  return o;
}

TEST_F(Conversion, EachEncodingIsDecodedLoggedAndWrittenAsUtf8) {
  struct Case {
    std::string name, bytes;
    std::vector<int> texts;  // the decision lines after 113 and 114
    std::string copy;        // "" when no copy is written
  };
  const std::string rec = "0 @I1@ INDI\r\n1 NAME ";
  const std::vector<Case> cases = {
      {"ansel.ged", "0 HEAD\r\n1 CHAR ANSEL\r\n2 VERS x\r\n" + rec + "J\xE8" "ager\r\n", {117, 118},
       "0 HEAD\r\n1 CHAR UTF-8\r\n2 VERS x\r\n" + rec + "J\xC3\xA4ger\r\n"},
      {"ansi.ged", "0 HEAD\n1 CHAR ANSI\n" + std::string("0 @I1@ INDI\n1 NAME \xE4\n"), {123},
       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME \xC3\xA4\n"},
      {"dos.ged", "0 HEAD\r1 CHAR IBMPC\r0 @I1@ INDI\r1 NAME M\x81ller", {125},
       "0 HEAD\r1 CHAR UTF-8\r0 @I1@ INDI\r1 NAME M\xC3\xBCller"},
      {"windows.ged", "0 HEAD\r\n1 CHAR IBM WINDOWS\r\n" + rec + "\x80\r\n", {124},
       "0 HEAD\r\n1 CHAR UTF-8\r\n" + rec + "\xE2\x82\xAC\r\n"},
      {"utf8.ged", "0 HEAD\r\n1 char utf-8\r\n" + rec + "\xC3\xA4\r\n", {121},
       "0 HEAD\r\n1 CHAR UTF-8\r\n" + rec + "\xC3\xA4\r\n"},
      {"unicode-as-utf8.ged", "0 HEAD\r\n1 CHAR UNICODE\r\n" + rec + "\xC3\xA4\r\n", {120},
       "0 HEAD\r\n1 CHAR UTF-8\r\n" + rec + "\xC3\xA4\r\n"},
      {"no-char.ged", "0 HEAD\r\n1 SOUR X\r\n" + rec + "\xE4\r\n", {115},
       "0 HEAD\r\n1 CHAR UTF-8\r\n1 SOUR X\r\n" + rec + "\xC3\xA4\r\n"},
      {"header-only.ged", "0 HEAD\r\n1 SOUR X\r\n", {679}, ""},
      {"not-gedcom.ged", "HELLO\r\n0 HEAD\r\n", {}, ""},
  };
  for (const Case& c : cases) write(c.name, c.bytes);
  const std::vector<std::string> log = convert(plain());
  for (const Case& c : cases) {
    const auto at = std::find(log.begin(), log.end(), t(113, c.name));
    ASSERT_NE(at, log.end()) << c.name;
    std::vector<std::string> expected;
    if (c.name == "not-gedcom.ged") {
      expected = {t(128)};
    } else {
      expected.push_back(t(114));
      for (int n : c.texts) expected.push_back(t(n));
      if (!c.copy.empty()) expected.push_back(t(130, c.name));
    }
    const std::vector<std::string> got(at + 1, at + 1 + static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(got, expected) << c.name;
    EXPECT_EQ(read(target() + "/" + c.name), c.copy.empty() ? "<missing>" : c.copy) << c.name;
  }
  EXPECT_EQ(log[log.size() - 3], t(100));
  EXPECT_EQ(log[log.size() - 2], t(108));  // seven copies
  EXPECT_EQ(log.back(), t(677, "2"));      // the header-only file and the one without "0 HEAD"
}

TEST_F(Conversion, MarkedFilesKeepTheirDecodingAndTheMark) {
  std::string le = "\xFF\xFE";
  std::string be;
  for (char c : std::string("0 HEAD\r\n1 CHAR UNICODE\r\n0 @I1@ INDI\r\n1 NAME \xE4\r\n")) {
    le += std::string{c, '\0'};
    be += std::string{'\0', c};
  }
  write("le.ged", le);
  write("be.ged", be);
  write("bom.ged", "\xEF\xBB\xBF" "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n");
  const std::vector<std::string> log = convert(plain());
  const std::string body = "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xC3\xA4\r\n";
  EXPECT_EQ(read(target() + "/le.ged"), "\xEF\xBB\xBF" + body);
  EXPECT_EQ(read(target() + "/be.ged"), body);
  EXPECT_EQ(read(target() + "/bom.ged"), "\xEF\xBB\xBF" "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n");
  EXPECT_NE(std::find(log.begin(), log.end(), t(120)), log.end());
}

TEST_F(Conversion, UnknownValuesFollowTheRadioChoiceAndFillThePlaceholder) {
  write("klingon.ged", "0 HEAD\r\n1 CHAR KLINGON\r\n0 TRLR\r\n");
  // UTF-16 named over bytes that are not UTF-8 is such a value too.
  write("latin.ged", "0 HEAD\r\n1 CHAR UTF-16\r\n0 @I1@ INDI\r\n1 NAME \xE4\r\n");
  ConversionOptions skip = plain();
  skip.skipUnknown = true;
  std::vector<std::string> log = convert(skip);
  EXPECT_NE(std::find(log.begin(), log.end(), t(127, "1 CHAR KLINGON")), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), t(127, "1 CHAR UTF-16")), log.end());
  EXPECT_EQ(read(target() + "/klingon.ged"), "<missing>");
  log = convert(plain());
  EXPECT_NE(std::find(log.begin(), log.end(), t(126, "1 CHAR KLINGON")), log.end());
  EXPECT_EQ(read(target() + "/latin.ged"), "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xC3\xA4\r\n");
}

TEST_F(Conversion, OnlyTheHeadersLevelOneCharLineDecides) {
  write("a.ged", "0 HEAD\r\n1 SOUR Orchard\r\n2 CORP Charter ANSEL\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \xE4\r\n");
  const std::vector<std::string> log = convert(plain());
  EXPECT_NE(std::find(log.begin(), log.end(), t(123)), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), t(117)), log.end());
}

TEST_F(Conversion, NamesSuffixNoteAndSubfolders) {
  write("x.ged", "0 HEAD\r\n1 CHAR ANSI\r\n0 TRLR\r\n");
  write("sub/y.GED", "0 HEAD\r\n0 TRLR");
  write("sub/y.ged.bak", "0 HEAD\r\n0 TRLR");
  write("z.ged", "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR\r\n");
  ConversionOptions o = plain();
  o.gedOnly = o.subfolders = o.suffix = o.headerNote = true;
  const std::vector<CollectedFile> files = CollectFiles(source(), o);
  std::vector<std::string> names;
  for (const CollectedFile& f : files) names.push_back(f.name);
  // Depth first in byte order of the names: "sub" stands before "x.ged".
  EXPECT_EQ(names, (std::vector<std::string>{"y.GED", "x.ged", "z.ged"}));
  convert(o);
  EXPECT_EQ(read(target() + "/x_UTF-8.ged"),
            "0 HEAD\r\n1 CHAR UTF-8\r\n1 NOTE Die Zeichenkodierung dieser GEDCOM-Datei wurde mit dem Programm "
            "'Varnolt' in UTF-8 ge\xC3\xA4ndert.\r\n0 TRLR\r\n");
  EXPECT_EQ(read(target() + "/sub/y_UTF-8.GED"),
            "0 HEAD\r\n1 CHAR UTF-8\r\n1 NOTE Die Zeichenkodierung dieser GEDCOM-Datei wurde mit dem Programm "
            "'Varnolt' in UTF-8 ge\xC3\xA4ndert.\r\n0 TRLR");
  EXPECT_EQ(read(target() + "/z_UTF-8.ged"), "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR\r\n");  // declared UTF-8: no note
  EXPECT_EQ(CopyName("a.b.ged", true), "a.b_UTF-8.ged");
  EXPECT_EQ(CopyName(".ged", true), "_UTF-8.ged");
  EXPECT_EQ(CopyName("ged", true), "ged_UTF-8");
  EXPECT_TRUE(HasGedExtension("ged"));
  EXPECT_FALSE(HasGedExtension("f.gedcom"));
}

TEST_F(Conversion, ALinkBackToAnEnclosingFolderIsEnteredOnce) {
  write("a.ged", "0 HEAD\r\n0 TRLR");
  write("sub/b.ged", "0 HEAD\r\n0 TRLR");
  ASSERT_TRUE(QFile::link(QString::fromStdString(source()), QString::fromStdString(source() + "/sub/loop")));
  ConversionOptions o = plain();
  o.subfolders = true;
  EXPECT_EQ(CollectFiles(source(), o).size(), 2u);
}

TEST_F(Conversion, ReplacingTheSourceInPlaceIsAtomic) {
  write("a.ged", "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \xE4\r\n");
  std::vector<std::string> log;
  ConversionRun run(source(), source(), plain(), LanguageStrings(), [&log](const std::string& l) { log.push_back(l); });
  run.run(CollectFiles(source(), plain()));
  EXPECT_EQ(run.saved(), 1);
  EXPECT_EQ(read(source() + "/a.ged"), "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xC3\xA4\r\n");
  EXPECT_EQ(QDir(QString::fromStdString(source())).entryList(QDir::Files).size(), 1);  // no temporary left
}

// In place, a link whose copy would replace a file of the run waits for that file: the file is
// read, converted, named and counted once under its own name, whichever name sorts first, and the
// link, which then leads to the copy, is passed over and stays a link. A link to a file the run
// does not take in is converted under its own name, its copy replacing that file.
TEST_F(Conversion, AFileReachedAgainThroughALinkIsConvertedAndNamedOnceUnderItsOwnName) {
  const std::string ansi = "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \xE4\r\n0 TRLR\r\n";
  const std::string utf8 = "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xC3\xA4\r\n0 TRLR\r\n";
  struct Case {
    const char* what;
    std::string file;                                       // below the source folder
    std::vector<std::pair<std::string, std::string>> links;  // name, what it leads to
    std::string named;                                      // the name the log gives the file
  };
  const std::vector<Case> cases = {
      {"a link sorting before its file", "k.ged", {{"a_link.ged", "k.ged"}}, "k.ged"},
      {"a link sorting after its file", "k.ged", {{"z_link.ged", "k.ged"}}, "k.ged"},
      {"links through a link, on both sides", "k.ged",
       {{"a_link.ged", "b_link.ged"}, {"b_link.ged", "k.ged"}, {"z_link.ged", "k.ged"}}, "k.ged"},
      {"a link to a file outside the run", "sub/k.ged", {{"a_link.ged", "sub/k.ged"}}, "a_link.ged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(QString::fromStdString(source())).removeRecursively();
    write(c.file, ansi);
    for (const auto& [name, leadsTo] : c.links)
      ASSERT_TRUE(QFile::link(QString::fromStdString(leadsTo), QString::fromStdString(source() + "/" + name)));
    std::vector<std::string> log;
    ConversionRun run(source(), source(), plain(), LanguageStrings(), [&log](const std::string& l) { log.push_back(l); });
    EXPECT_EQ(run.run(CollectFiles(source(), plain())), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"------", t(113, c.named), t(114), t(123), t(130, c.named), "------",
                                             t(100), t(102)}));
    EXPECT_EQ(read(source() + "/" + c.file), utf8);
    for (const auto& [name, leadsTo] : c.links)
      EXPECT_TRUE(QFileInfo(QString::fromStdString(source() + "/" + name)).isSymLink()) << name;
  }
}

// A copy is what the load reads: one row per class of file, each converted under both choices
// for unknown values. A file the load shows with U+FFFD is not converted, except under "ISO Latin 1"
// where those bytes (and only those) take their ISO 8859-1 reading; UTF-16 units are no bytes.
struct Logged {
  int text;
  std::vector<std::string> vars;  // its placeholders
};
struct ClassRow {
  std::string name, bytes;
  struct Outcome {
    std::vector<Logged> log;          // the decision logged, and text 674 where it follows
    std::optional<std::string> name;  // the copy's NAME value; nothing: no copy
  };
  Outcome latin1, skip;  // under "ISO Latin 1" and under "Skip"
};

std::string Utf16Le(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) out += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return out;
}

std::vector<ClassRow> FileClasses() {
  const std::string jerome = "J\xC3\xA9r\xC3\xB4me";
  const std::string rec = "0 @I1@ INDI\r\n1 NAME ";
  const auto head = [](const std::string& value) { return "0 HEAD\r\n1 CHAR " + value + "\r\n"; };
  const std::u16string utf16Head = u"\xFEFF" u"0 HEAD\r\n1 CHAR ";
  const std::u16string utf16Rec = u"\r\n0 @I1@ INDI\r\n1 NAME J\u00E9r\u00F4me";
  const std::string cp1252Quotes = "\xE2\x82\xAC \xE2\x80\x9E\xE2\x80\x9C";  // € „“
  const Logged no671utf16{671, {"UTF-16", "4"}};
  return {
      // UTF-16 and byte-order marks decide the text; an unknown CHAR value only picks the log line.
      {"utf16-ucs2.ged", Utf16Le(utf16Head + u"UCS-2" + utf16Rec + u"\r\n0 TRLR\r\n"),
       {{{126, {"1 CHAR UCS-2"}}}, jerome}, {{{127, {}}}, std::nullopt}},
      {"utf16-lone-surrogate.ged", Utf16Le(utf16Head + u"UNICODE" + utf16Rec + u"\xD800\r\n0 TRLR\r\n"),
       {{no671utf16}, std::nullopt}, {{no671utf16}, std::nullopt}},
      {"utf16-stray-byte.ged", Utf16Le(utf16Head + u"UNICODE" + utf16Rec + u"\r\n0 TRLR") + "A",
       {{{671, {"UTF-16", "5"}}}, std::nullopt}, {{{671, {"UTF-16", "5"}}}, std::nullopt}},
      {"utf8-bom-cp1252.ged", "\xEF\xBB\xBF" + head("CP1252") + rec + jerome + "\r\n0 TRLR\r\n",
       {{{126, {"1 CHAR CP1252"}}}, jerome}, {{{127, {}}}, std::nullopt}},
      // A known CHAR value (or a byte-order mark) is read as the load reads it; only the bytes it
      // cannot read take their ISO 8859-1 reading, from the first line that holds one.
      {"utf8-bom-latin1-bytes.ged", "\xEF\xBB\xBF" + head("ANSI") + rec + "J\xE9r\xF4me\r\n0 TRLR\r\n",
       {{{123, {}}, {674, {"UTF-8", "4"}}}, jerome}, {{{671, {"UTF-8", "4"}}}, std::nullopt}},
      {"utf8-stray-byte.ged", head("UTF-8") + rec + jerome + "\r\n1 NOTE M\xFCller\r\n0 TRLR\r\n",
       {{{121, {}}, {674, {"UTF-8", "5"}}}, jerome}, {{{671, {"UTF-8", "5"}}}, std::nullopt}},
      {"latin1-as-utf8.ged", head("UTF-8") + rec + "J\xE9r\xF4me\r\n0 TRLR\r\n",
       {{{121, {}}, {674, {"UTF-8", "4"}}}, jerome}, {{{671, {"UTF-8", "4"}}}, std::nullopt}},
      {"ascii-latin1.ged", head("ASCII") + rec + "J\xE9r\xF4me\r\n0 TRLR\r\n",
       {{{122, {}}, {674, {"ASCII", "4"}}}, jerome}, {{{671, {"ASCII", "4"}}}, std::nullopt}},
      // Under ASCII the load reads no byte above 127, the UTF-8 ones neither.
      {"ascii-utf8-and-latin1.ged", head("ASCII") + rec + jerome + "\r\n1 NOTE M\xFCller\r\n0 TRLR\r\n",
       {{{122, {}}, {674, {"ASCII", "4"}}}, "J\xC3\x83\xC2\xA9r\xC3\x83\xC2\xB4me"},
       {{{671, {"ASCII", "4"}}}, std::nullopt}},
      // Windows-1252 characters that ISO 8859-1 lacks stay beside the bytes Windows-1252 leaves undefined.
      {"ansi-undefined-byte.ged", head("ANSI") + rec + "\x80 \x84\x93\r\n1 NOTE A\x81" "B\r\n0 TRLR\r\n",
       {{{123, {}}, {674, {"windows-1252", "5"}}}, cp1252Quotes}, {{{671, {"windows-1252", "5"}}}, std::nullopt}},
      {"windows-undefined-bytes.ged", head("WINDOWS") + rec + "\x84M\x81ller\x93 \x8D\x8F\x90\x9D \x80\r\n0 TRLR\r\n",
       {{{124, {}}, {674, {"windows-1252", "4"}}},
        "\xE2\x80\x9EM\xC2\x81ller\xE2\x80\x9C \xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D \xE2\x82\xAC"},
       {{{671, {"windows-1252", "4"}}}, std::nullopt}},
      // No encoding holds a zero byte as text; a copy of such a text may look like UTF-16.
      {"zero-byte.ged", head("ANSI") + rec + std::string("A\0B", 3) + "\r\n0 TRLR\r\n",
       {{{671, {"windows-1252", "4"}}}, std::nullopt}, {{{671, {"windows-1252", "4"}}}, std::nullopt}},
      // A first line with "0 HEAD" behind other text still heads the header, which a bare "0" ends:
      // the CHAR line behind it is a record's.
      {"junk-before-head.ged", "xx 0 HEAD\r\n1 SOUR X\r\n0\r\n1 CHAR ANSI\r\n" + rec + "J\xE9r\xF4me\r\n0 TRLR\r\n",
       {{{115, {}}}, jerome}, {{{116, {}}}, std::nullopt}},
      // Code pages the load knows without a log line of their own: the encoding used is logged.
      {"mac.ged", head("MACINTOSH") + rec + "J\x8Er\x99me\r\n0 TRLR\r\n",
       {{{672, {"macintosh"}}}, jerome}, {{{672, {"macintosh"}}}, jerome}},
      {"latin2.ged", head("ISO-8859-2") + rec + "\xA3ukasz\r\n0 TRLR\r\n",
       {{{672, {"ISO-8859-2"}}}, "\xC5\x81ukasz"}, {{{672, {"ISO-8859-2"}}}, "\xC5\x81ukasz"}},
      // UTF-8 throughout under no CHAR line, ANSEL or ASCII is read as UTF-8; an unknown value is not.
      {"no-char-utf8.ged", "0 HEAD\r\n1 SOUR X\r\n" + rec + jerome + "\r\n0 TRLR\r\n",
       {{{672, {"UTF-8"}}}, jerome}, {{{672, {"UTF-8"}}}, jerome}},
      {"ansel-utf8.ged", head("ANSEL") + rec + jerome + "\r\n0 TRLR\r\n",
       {{{672, {"UTF-8"}}}, jerome}, {{{672, {"UTF-8"}}}, jerome}},
      // Read as ANSEL nothing is dropped: a mark with no letter stays the combining mark (its
      // letter on the next line stays there), a byte ANSEL does not define is its ISO 8859-1
      // character, logged from its line on.
      {"ansel-mark-at-a-line-end.ged", head("ANSEL") + rec + "Ab\xE8\r\n2 CONC c\r\n0 TRLR\r\n",
       {{{117, {}}, {118, {}}}, "Ab\xCC\x88"}, {{{117, {}}, {118, {}}}, "Ab\xCC\x88"}},
      {"ansel-bytes-it-does-not-define.ged", head("ANSEL") + rec + "y\xFC" "z \xC8\r\n0 TRLR\r\n",
       {{{117, {}}, {118, {}}, {674, {"ANSEL", "4"}}}, "y\xC3\xBCz \xC3\x88"},
       {{{117, {}}, {118, {}}, {674, {"ANSEL", "4"}}}, "y\xC3\xBCz \xC3\x88"}},
      {"klingon-utf8.ged", head("KLINGON") + rec + jerome + "\r\n0 TRLR\r\n",
       {{{126, {"1 CHAR KLINGON"}}}, "J\xC3\x83\xC2\xA9r\xC3\x83\xC2\xB4me"}, {{{127, {}}}, std::nullopt}},
      // The CHAR line stands where the load reads it, however far it is indented: it decides the
      // encoding and is the line the copy replaces.
      {"char-line-indented-by-5000-blanks.ged",
       "0 HEAD\r\n" + std::string(5000, ' ') + "1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME J\xFCrgen \x80\r\n0 TRLR\r\n",
       {{{123, {}}}, "J\xC3\xBCrgen \xE2\x82\xAC"}, {{{123, {}}}, "J\xC3\xBCrgen \xE2\x82\xAC"}},
      // A stray lead byte directly before a character the load read: only the stray byte is read
      // as ISO 8859-1.
      {"utf8-stray-lead-byte-before-a-character.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME A\xC2\xC2\xA9" "B\n0 TRLR\n",
       {{{121, {}}, {674, {"UTF-8", "4"}}}, "A\xC3\x82\xC2\xA9" "B"}, {{{671, {"UTF-8", "4"}}}, std::nullopt}},
  };
}

std::vector<std::string> LoadedLines(const std::string& bytes) {
  Document doc;
  if (doc.loadBytes(bytes, "x.ged").outcome != LoadOutcome::Loaded) return {"<not loaded>"};
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < doc.lines().size(); ++i) lines.emplace_back(doc.lines()[i]);
  return lines;
}

TEST_F(Conversion, EachClassOfFileIsConvertedAsTheLoadReadsItOrNotAtAll) {
  for (const bool skipUnknown : {false, true}) {
    SCOPED_TRACE(skipUnknown ? "skip" : "ISO Latin 1");
    QDir(QString::fromStdString(source())).removeRecursively();
    QDir(QString::fromStdString(target())).removeRecursively();
    for (const ClassRow& row : FileClasses()) write(row.name, row.bytes);
    ConversionOptions options = plain();
    options.skipUnknown = skipUnknown;
    const std::vector<std::string> log = convert(options);
    for (const ClassRow& row : FileClasses()) {
      const ClassRow::Outcome& want = skipUnknown ? row.skip : row.latin1;
      const auto at = std::find(log.begin(), log.end(), t(113, row.name));
      ASSERT_NE(at, log.end()) << row.name;
      std::vector<std::string> expected = {t(114)};
      for (const Logged& line : want.log)
        expected.push_back(WithVars(t(line.text), line.vars.empty() ? "" : line.vars[0],
                                    line.vars.size() > 1 ? line.vars[1] : ""));
      if (want.name) expected.push_back(t(130, row.name));
      EXPECT_EQ(std::vector<std::string>(at + 1, at + 1 + static_cast<std::ptrdiff_t>(expected.size())), expected)
          << row.name;

      const std::string copy = read(target() + "/" + row.name);
      if (!want.name) {
        EXPECT_EQ(copy, "<missing>") << row.name;
        continue;
      }
      const std::vector<std::string> copyLines = LoadedLines(copy);
      EXPECT_NE(std::find(copyLines.begin(), copyLines.end(), "1 NAME " + *want.name), copyLines.end()) << row.name;
      EXPECT_EQ(test::ConversionCopyFault(row.bytes, copy, !skipUnknown), "") << row.name;
    }
  }
}

// However the header's CHAR line is indented (blanks, tabs, form feeds, past the length the raw
// header scan reads of a line) and whatever the line ends, the load reads that line: the file is
// decoded by it, and the copy replaces that line and no other, under both choices. Every other
// byte stays: blank lines, the white space in front of other lines, the line ends.
TEST_F(Conversion, TheCharLineTheLoadReadsIsTheOneTheCopyReplaces) {
  const std::string note =
      "1 NOTE Die Zeichenkodierung dieser GEDCOM-Datei wurde mit dem Programm 'Varnolt' in UTF-8 ge\xC3\xA4ndert.";
  struct Shape {
    std::string name, before;  // `before`: what stands in front of the CHAR line
  };
  std::vector<Shape> shapes = {{"10-blanks", std::string(10, ' ')},
                               {"4096-blanks", std::string(4096, ' ')},
                               {"5000-blanks", std::string(5000, ' ')},
                               {"tabs", "\t \t\t"},
                               {"form-feeds", "\f\f "},
                               {"form-feed-and-5000-blanks", "\f" + std::string(5000, ' ') + "\t"}};
  const std::vector<std::pair<std::string, std::string>> lineEnds = {{"cr", "\r"}, {"lf", "\n"}, {"crlf", "\r\n"}};
  const auto file = [](const std::string& e, const std::string& before, const std::string& charLine,
                       const std::string& name, const std::string& noteLine) {
    return "0 HEAD" + e + "\t1 SOUR X" + e + e + before + charLine + e + "  2 VERS 1" + e + noteLine +
           "0 @I1@ INDI" + e + " 1 NAME " + name + e + "0 TRLR" + e;
  };
  const std::string ansiName = "J\xFCrgen \x80", readName = "J\xC3\xBCrgen \xE2\x82\xAC";
  for (const bool skipUnknown : {false, true}) {
    SCOPED_TRACE(skipUnknown ? "skip" : "ISO Latin 1");
    QDir(QString::fromStdString(source())).removeRecursively();
    QDir(QString::fromStdString(target())).removeRecursively();
    for (const Shape& shape : shapes)
      for (const auto& [endName, e] : lineEnds) write(shape.name + "-" + endName + ".ged", file(e, shape.before, "1 CHAR ANSI", ansiName, ""));
    // A CHAR line longer than a span of the line table (its copy's bytes only: loading it is slow).
    const std::string longCharLine = "1 CHAR ANSI" + std::string(17'000'000, ' ');
    if (!skipUnknown) write("long-char-line.ged", file("\r\n", " ", longCharLine, ansiName, ""));
    ConversionOptions options = plain();
    options.skipUnknown = skipUnknown;
    options.headerNote = !skipUnknown;
    convert(options);

    const std::string withNote = options.headerNote ? note : "";
    // The copy: the whole CHAR line replaced, with the white space in front of it.
    const auto copyOf = [&](const std::string& e, const std::string& before) {
      const std::size_t lineStart = before.rfind(e) == std::string::npos ? 0 : before.rfind(e) + e.size();
      return file(e, before.substr(0, lineStart), "1 CHAR UTF-8", readName, withNote.empty() ? "" : withNote + e);
    };
    for (const Shape& shape : shapes) {
      for (const auto& [endName, e] : lineEnds) {
        const std::string name = shape.name + "-" + endName + ".ged";
        const std::string bytes = file(e, shape.before, "1 CHAR ANSI", ansiName, "");
        // The load reads the header's ANSI, so its 0x80 is the euro sign.
        const std::vector<std::string> loaded = LoadedLines(bytes);
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), "1 NAME " + readName), loaded.end()) << name;
        const std::string copy = read(target() + "/" + name);
        EXPECT_TRUE(copy == copyOf(e, shape.before)) << name << ": " << copy.substr(0, 200);
        EXPECT_EQ(test::ConversionCopyFault(bytes, copy, !skipUnknown), "") << name;
      }
    }
    if (!skipUnknown) {
      EXPECT_TRUE(read(target() + "/long-char-line.ged") == copyOf("\r\n", " "));
    }
  }
}

// The rule the conversion fuzz target checks: a sound copy passes it, and each way a copy could
// lose, move or misread what the load read fails it.
TEST(ConversionOracle, ACopyPassesOnlyWhenItIsWhatTheLoadRead) {
  SetLanguages();
  const std::string note =
      "1 NOTE Die Zeichenkodierung dieser GEDCOM-Datei wurde mit dem Programm 'Varnolt' in UTF-8 ge\xC3\xA4ndert.";
  const std::string ansi = "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \x80 A\x81" "B\r\n0 TRLR\r\n";
  const std::string sound = "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xE2\x82\xAC A\xC2\x81" "B\r\n0 TRLR\r\n";
  const std::string noChar = "0 HEAD\r\n1 SOUR X\r\n0 @I1@ INDI\r\n1 NAME Ann\r\n\r\n0 TRLR\r\n";
  const std::string noCharSound = "0 HEAD\r\n1 CHAR UTF-8\r\n1 SOUR X\r\n0 @I1@ INDI\r\n1 NAME Ann\r\n\r\n0 TRLR\r\n";
  const std::string bom = "\xEF\xBB\xBF" "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR\r\n";
  // UTF-8 NAME values: the load shows U+FFFD for the bytes it cannot read.
  const auto utf8 = [](const std::string& name) { return "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME " + name + "\n0 TRLR\n"; };
  const std::string copyright = "\xC2\xA9";
  struct Case {
    const char* what;
    std::string source, copy;
    bool latin1;        // under "ISO Latin 1", else under "Skip"
    std::string fault;  // a part of the fault found; empty: the copy passes
  };
  const std::vector<Case> cases = {
      {"a sound copy", ansi, sound, true, ""},
      {"the note at the header's end", ansi,
       "0 HEAD\r\n1 CHAR UTF-8\r\n" + note + "\r\n0 @I1@ INDI\r\n1 NAME \xE2\x82\xAC A\xC2\x81" "B\r\n0 TRLR\r\n", true, ""},
      {"the CHAR line inserted into a header without one", noChar, noCharSound, true, ""},
      {"the same under Skip", noChar, noCharSound, false, ""},
      {"a byte-order mark kept", bom, bom, true, ""},
      // A stray lead byte, or a lead byte's subpart, directly before a character the load read:
      // only the stray bytes take their ISO 8859-1 reading.
      {"a stray lead byte before a character", utf8("A\xC2" + copyright + "B"), utf8("A\xC3\x82" + copyright + "B"), true, ""},
      {"a stray three-byte lead before it", utf8("A\xE1" + copyright + "B"), utf8("A\xC3\xA1" + copyright + "B"), true, ""},
      {"a four-byte lead's subpart before it", utf8("A\xF0\x90" + copyright + "B"),
       utf8("A\xC3\xB0\xC2\x90" + copyright + "B"), true, ""},
      {"a U+FFFD the source holds as text beside a stray byte", utf8("A\xEF\xBF\xBD\xFF"), utf8("A\xEF\xBF\xBD\xC3\xBF"),
       true, ""},
      {"the character after a stray lead byte lost", utf8("A\xC2" + copyright + "B"), utf8("A\xC3\x82" "B"), true,
       "line 4 of the copy"},
      {"a stray byte read as another byte", ansi,
       "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xE2\x82\xAC A\xC2\x8D" "B\r\n0 TRLR\r\n", true, "line 4 of the copy"},
      {"a NAME line overwritten by the CHAR line", ansi, "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 CHAR UTF-8\r\n0 TRLR\r\n",
       true, "line 2 of the copy"},
      {"a NAME line overwritten", ansi, "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME X\r\n0 TRLR\r\n", true,
       "line 4 of the copy"},
      {"the CHAR line inserted among the records", noChar,
       "0 HEAD\r\n1 SOUR X\r\n0 @I1@ INDI\r\n1 CHAR UTF-8\r\n1 NAME Ann\r\n\r\n0 TRLR\r\n", true, "no CHAR line"},
      {"the note among the records", ansi,
       "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n" + note + "\r\n1 NAME \xE2\x82\xAC A\xC2\x81" "B\r\n0 TRLR\r\n", true,
       "lines where"},
      {"the whole file read as ISO 8859-1", ansi, "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xC2\x80 A\xC2\x81" "B\r\n0 TRLR\r\n",
       true, "line 4 of the copy"},
      {"an undecodable byte kept as U+FFFD", ansi,
       "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xE2\x82\xAC A\xEF\xBF\xBD" "B\r\n0 TRLR\r\n", true, "U+FFFD"},
      {"an undecodable byte read under Skip", ansi, sound, false, "under Skip"},
      {"other line ends", ansi, "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME \xE2\x82\xAC A\xC2\x81" "B\n0 TRLR\n", true,
       "line end other"},
      {"the last line end dropped", ansi, sound.substr(0, sound.size() - 2), true, "last line end"},
      {"a blank line dropped", noChar, "0 HEAD\r\n1 CHAR UTF-8\r\n1 SOUR X\r\n0 @I1@ INDI\r\n1 NAME Ann\r\n0 TRLR\r\n", true,
       "line ends where"},
      {"a byte-order mark added", ansi, "\xEF\xBB\xBF" + sound, true, "mark is added"},
      {"a byte-order mark lost", bom, bom.substr(3), true, "mark is lost"},
  };
  for (const Case& c : cases) {
    const std::string fault = test::ConversionCopyFault(c.source, c.copy, c.latin1);
    if (c.fault.empty()) {
      EXPECT_EQ(fault, "") << c.what;
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
    }
  }
}

TEST_F(Conversion, InPlaceTheFilesThatCannotBeConvertedStayByteForByte) {
  for (const bool skipUnknown : {false, true}) {
    SCOPED_TRACE(skipUnknown ? "skip" : "ISO Latin 1");
    QDir(QString::fromStdString(source())).removeRecursively();
    for (const ClassRow& row : FileClasses()) write(row.name, row.bytes);
    ConversionOptions options = plain();
    options.skipUnknown = skipUnknown;
    ConversionRun run(source(), source(), options, LanguageStrings(), {});
    run.run(CollectFiles(source(), options));
    for (const ClassRow& row : FileClasses()) {
      const ClassRow::Outcome& want = skipUnknown ? row.skip : row.latin1;
      const std::string now = read(source() + "/" + row.name);
      if (!want.name) {
        EXPECT_EQ(now, row.bytes) << row.name;
      } else {
        EXPECT_EQ(now.find("\xEF\xBF\xBD"), std::string::npos) << row.name;
        const std::vector<std::string> lines = LoadedLines(now);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "1 NAME " + *want.name), lines.end()) << row.name;
      }
    }
  }
}

// Escape during an ANSEL file ends that file only: it is not written, not even over its source.
TEST_F(Conversion, AStoppedAnselFileIsNotWritten) {
  std::string ansel = "0 HEAD\r\n1 CHAR ANSEL\r\n";
  while (ansel.size() < 3'000'000) ansel += "0 @I1@ INDI\r\n1 NAME J\xE8" "ager\r\n";
  write("a.ged", ansel);
  write("b.ged", "0 HEAD\r\n1 CHAR ANSEL\r\n0 @I1@ INDI\r\n1 NAME J\xE8" "ager\r\n");
  std::vector<std::string> log;
  ConversionRun run(source(), source(), plain(), LanguageStrings(), [&log](const std::string& l) { log.push_back(l); });
  std::vector<std::stop_source> stops(2);
  stops[0].request_stop();  // the user pressed Escape during the first file
  std::size_t next = 0;
  run.run(CollectFiles(source(), plain()), {}, [&] { return stops[next++].get_token(); });
  EXPECT_EQ(read(source() + "/a.ged"), ansel);
  EXPECT_EQ(read(source() + "/b.ged"), "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME J\xC3\xA4ger\r\n");
  EXPECT_EQ(run.saved(), 1);
  // Both files log the conversion's end; only the second is saved.
  EXPECT_EQ(std::count(log.begin(), log.end(), t(118)), 2);
  EXPECT_EQ(std::find(log.begin(), log.end(), t(130, "a.ged")), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), t(130, "b.ged")), log.end());
}

TEST_F(Conversion, AFailedInPlaceWriteLeavesTheSourceWholeAndIsNotCounted) {
  std::string ansel = "0 HEAD\r\n1 CHAR ANSEL\r\n";
  for (int i = 0; i < 60; ++i) ansel += "0 @I" + std::to_string(i) + "@ INDI\r\n1 NAME M\xE8uller\r\n";
  for (const rlim_t limit : {rlim_t{1000}, rlim_t{0}}) {  // 0: the folder is read-only
    // The program's own reason, the system's words beside it only where they add to it.
    const std::string reason = limit ? "größer, als eine Datei hier sein darf" : "kann nicht geschrieben werden (Permission denied)";
    write("a.ged", ansel);
    std::vector<std::string> log;
    test::FailureCollector failures;
    ConversionRun run(source(), source(), plain(), LanguageStrings(), [&log](const std::string& l) { log.push_back(l); });
    {
      std::optional<test::FileSizeLimit> sizeLimit;
      std::optional<test::ReadOnlyFolder> readOnly;
      if (limit) sizeLimit.emplace(limit);
      else readOnly.emplace(dir.path().toStdString(), source());
      run.run(CollectFiles(source(), plain()));
    }
    EXPECT_EQ(run.saved(), 0) << limit;
    EXPECT_EQ(run.writeFailures(), 1) << limit;
    EXPECT_EQ(failures.locations(), std::vector<std::string>{"ConvertDialog/GEDCOMdateiSichern"}) << limit;
    EXPECT_EQ(std::count(log.begin(), log.end(), t(130, "a.ged")), 0) << limit;
    EXPECT_EQ(std::count(log.begin(), log.end(), WithVars(t(673), source() + "/a.ged", reason)), 1) << limit;
    EXPECT_EQ(log[log.size() - 2], t(101)) << limit;
    EXPECT_EQ(log.back(), t(677, "1")) << limit;
    EXPECT_EQ(read(source() + "/a.ged"), ansel) << limit;
    EXPECT_EQ(QDir(QString::fromStdString(source())).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ged"});
  }
}

// A copy of several megabytes goes out in pieces: each line end is the file's own across every
// piece's edge and inside a line longer than a piece, and a write that fails in the middle (the
// file-size limit) leaves the source whole, replaced in place or not at all. Its header is found
// whole however long it is.
TEST_F(Conversion, ALargeCopyIsWrittenWholeOrNotAtAll) {
  std::string records;
  for (int i = 0; records.size() < 2500000; ++i)
    records += "0 @I" + std::to_string(i) + "@ INDI\r1 NAME M\xFCller /" + std::string(static_cast<std::size_t>(i % 97), 'x') + "/\r";
  records += "1 NOTE " + std::string(1500000, 'n') + "\r0 TRLR\r";
  const auto withLineEnds = [](std::string text, const std::string& lineEnd) {
    std::string out;
    for (const char c : text) out += c == '\r' ? lineEnd : std::string(1, c);
    return out;
  };
  const std::string latin1 = records;
  std::string utf8;
  for (const char c : records) utf8 += c == '\xFC' ? std::string("\xC3\xBC") : std::string(1, c);
  for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
    QDir(QString::fromStdString(source())).removeRecursively();
    const std::string original = withLineEnds("0 HEAD\r1 CHAR ANSI\r" + latin1, lineEnd);
    write("a.ged", original);
    {
      test::FailureCollector failures;
      const test::FileSizeLimit limit(3000000);
      ConversionRun run(source(), source(), plain(), LanguageStrings(), {});
      run.run(CollectFiles(source(), plain()));
      EXPECT_EQ(run.writeFailures(), 1);
      EXPECT_EQ(failures.locations(), std::vector<std::string>{"ConvertDialog/GEDCOMdateiSichern"});
    }
    EXPECT_TRUE(read(source() + "/a.ged") == original) << "the failed write changed the source";
    EXPECT_EQ(QDir(QString::fromStdString(source())).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ged"});
    convert(plain());
    EXPECT_TRUE(read(target() + "/a.ged") == withLineEnds("0 HEAD\r1 CHAR UTF-8\r" + utf8, lineEnd))
        << "line end " << (lineEnd == "\r" ? "CR" : lineEnd == "\n" ? "LF" : "CR LF");
  }

  // A header of most of a megabyte, its CHAR line at its end, with and without records behind it:
  // the CHAR line and the note are placed by the whole header.
  std::string longHeader = "0 HEAD\r\n";
  while (longHeader.size() < 700000) longHeader += "1 NOTE " + std::string(90, 'h') + "\r\n  2 CONT more\r\n";
  const std::string note =
      "1 NOTE Die Zeichenkodierung dieser GEDCOM-Datei wurde mit dem Programm 'Varnolt' in UTF-8 ge\xC3\xA4ndert.\r\n";
  ConversionOptions o = plain();
  o.headerNote = true;
  for (const bool withRecords : {true, false}) {
    QDir(dir.path()).removeRecursively();
    const std::string tail = withRecords ? "0 @I1@ INDI\r\n1 NAME M\xFCller\r\n0 TRLR\r\n" : "";
    write("a.ged", longHeader + "1 CHAR ANSI\r\n" + tail);
    convert(o);
    EXPECT_TRUE(read(target() + "/a.ged") ==
                longHeader + "1 CHAR UTF-8\r\n" +
                    (withRecords ? note + "0 @I1@ INDI\r\n1 NAME M\xC3\xBCller\r\n0 TRLR\r\n" : std::string()))
        << (withRecords ? "with records" : "the header alone");
  }
}

// sub1/linkzz -> ../zz must not move zz's copies under sub1/linkzz; a link to a folder outside the
// tree is followed; a FIFO is no file to convert, and is collected with its reason.
TEST_F(Conversion, CollectsRegularFilesAndEachFolderOfTheTreeAtItsOwnPath) {
  write("sub1/a.ged", "0 HEAD\r\n0 TRLR");
  write("zz/b.ged", "0 HEAD\r\n0 TRLR");
  const std::string outside = dir.filePath("outside").toStdString();
  QDir().mkpath(QString::fromStdString(outside));
  std::ofstream(outside + "/c.ged", std::ios::binary) << "0 HEAD\r\n0 TRLR";
  ASSERT_TRUE(QFile::link("../zz", QString::fromStdString(source() + "/sub1/linkzz")));
  ASSERT_TRUE(QFile::link(QString::fromStdString(outside), QString::fromStdString(source() + "/sub1/far")));
  ASSERT_TRUE(QFile::link(QString::fromStdString(outside), QString::fromStdString(source() + "/zz/far2")));
  ASSERT_EQ(::mkfifo((source() + "/zz/pipe.ged").c_str(), 0644), 0);
  ConversionOptions o = plain();
  o.subfolders = true;
  std::vector<std::string> paths;
  for (const CollectedFile& f : CollectFiles(source(), o))
    paths.push_back(f.path.substr(source().size()) + (f.leftOut.empty() ? "" : " (" + ReasonText(f.leftOut, LanguageStrings()) + ")"));
  EXPECT_EQ(paths, (std::vector<std::string>{"/sub1/a.ged", "/sub1/far/c.ged", "/zz/b.ged",
                                             "/zz/pipe.ged (keine gewöhnliche Datei)"}));
}

// Every entry the options take in and the run does not convert is named in the log with its
// reason, and the closing lines count them. A name that is not UTF-8 is converted all the same
// and shown with its bad bytes marked.
TEST_F(Conversion, NamesEveryEntryItTakesInAndDoesNotConvert) {
  const std::string utf8 = "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR\r\n";
  const std::string latin1Name = "M\xFCller.ged";
  write("a.ged", utf8);
  // Written by its bytes: a QString would turn the name into UTF-8.
  std::ofstream(source() + "/" + latin1Name, std::ios::binary) << "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME M\xFCller\r\n0 TRLR\r\n";
  write("header-only.ged", "0 HEAD\r\n1 SOUR X\r\n");
  write("notes.txt", "not taken in by \".ged\" only");
  write("sub/b.ged", utf8);
  const std::string in = source();
  ASSERT_EQ(::mkfifo((in + "/pipe.ged").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((in + "/sub/pipe.ged").c_str(), 0644), 0);
  ASSERT_TRUE(QFile::link("loop.ged", QString::fromStdString(in + "/loop.ged")));
  ASSERT_TRUE(QFile::link("nowhere", QString::fromStdString(in + "/gone.ged")));
  ConversionOptions o = plain();
  o.gedOnly = o.subfolders = true;
  const std::vector<std::string> log = convert(o);

  const auto logged = [&log](const std::string& line) { return std::count(log.begin(), log.end(), line); };
  EXPECT_EQ(logged(t(113, "M\\xFCller.ged")), 1);
  EXPECT_EQ(logged(t(130, "M\\xFCller.ged")), 1);
  // Read and removed by its bytes: Qt cannot name it.
  std::ostringstream copy;
  copy << std::ifstream(target() + "/" + latin1Name, std::ios::binary).rdbuf();
  EXPECT_EQ(copy.str(), "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME M\xC3\xBCller\r\n0 TRLR\r\n");
  ::unlink((target() + "/" + latin1Name).c_str());
  ::unlink((source() + "/" + latin1Name).c_str());
  for (const auto& [path, reason] : std::vector<std::pair<std::string, std::string>>{
           {"/pipe.ged", "keine gewöhnliche Datei"},
           {"/sub/pipe.ged", "keine gewöhnliche Datei"},
           {"/loop.ged", "Verknüpfungen im Kreis"},
           {"/gone.ged", "Verknüpfung, die ins Leere führt"}}) {
    const std::string line = WithVars(t(678), in + path, reason);
    EXPECT_EQ(logged(line), 1) << line;
    const auto at = std::find(log.begin(), log.end(), line);
    if (at != log.end()) {
      EXPECT_EQ(*(at - 1), "------");
    }
  }
  EXPECT_EQ(logged(t(679)), 1);  // the header-only file
  for (const std::string& line : log) EXPECT_EQ(line.find("notes.txt"), std::string::npos) << line;
  // Three copies: a.ged, the Latin 1 name and sub/b.ged.
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), (std::vector<std::string>{t(100), t(104), t(677, "5")}));

  // A file that cannot be read is named in the log too, besides the report, in the program's own
  // words: the system's only beside a reason they add to.
  QDir().mkpath(QString::fromStdString(in + "/folder.ged"));
  write("locked.ged", utf8);
  ::chmod((in + "/locked.ged").c_str(), 0);
  for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
           {"vanished.ged", "nicht (mehr) vorhanden"},
           {"folder.ged", "ist ein Ordner"},
           {"locked.ged", "kann nicht gelesen werden (Permission denied)"}}) {
    test::FailureCollector failures;
    std::vector<std::string> lines;
    ConversionRun run(in, target(), o, LanguageStrings(), [&lines](const std::string& line) { lines.push_back(line); });
    {
      test::UnprivilegedUser user(dir.path().toStdString());
      run.run({{in + "/" + name, name, {}}});
    }
    EXPECT_EQ(failures.locations(), std::vector<std::string>{"ConvertDialog/GEDCOMdateiLaden"}) << name;
    EXPECT_EQ(lines, (std::vector<std::string>{"------", WithVars(t(678), in + "/" + name, reason), "------", t(100),
                                               t(101), t(677, "1")}));
  }
}

// A folder of the tree that cannot be listed and a file that cannot be read are failures alike:
// each is named in the log with its reason, counted, and reported; the files beside them are
// converted. So is a copy whose folder cannot be made: a file stands where it goes (sub), or the
// folder above it may not be written (ro); the log names that folder, and the copy with the reason.
TEST_F(Conversion, AFolderOrAFileThatCannotBeReadIsAFailureAlike) {
  const std::string utf8 = "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR\r\n";
  write("a.ged", utf8);
  write("locked/b.ged", utf8);
  write("locked.ged", utf8);
  write("ro/more/z.ged", utf8);
  write("sub/y.ged", utf8);
  const std::string in = source();
  ::chmod((in + "/locked").c_str(), 0);
  ::chmod((in + "/locked.ged").c_str(), 0);
  ConversionOptions o = plain();
  o.subfolders = true;
  std::vector<std::string> log;
  test::FailureCollector failures;
  const std::string out = target();
  QDir().mkpath(QString::fromStdString(out + "/ro"));
  ::chmod(out.c_str(), 0777);
  ::chmod((out + "/ro").c_str(), 0555);
  std::ofstream(out + "/sub", std::ios::binary) << "no folder";
  {
    test::UnprivilegedUser user(dir.path().toStdString());
    ConversionRun run(in, target(), o, LanguageStrings(), [&log](const std::string& line) { log.push_back(line); });
    run.run(CollectFiles(in, o));
  }
  ::chmod((in + "/locked").c_str(), 0755);
  EXPECT_EQ(failures.locations(),
            (std::vector<std::string>{"ConvertDialog/DateienZusammensuchen", "ConvertDialog/GEDCOMdateiLaden",
                                      "ConvertDialog/GEDCOMdateiSichern", "ConvertDialog/GEDCOMdateiSichern"}));
  for (const auto& [path, reason] : std::vector<std::pair<std::string, std::string>>{
           {"/locked", "Ordner kann nicht gelesen werden (Permission denied)"},
           {"/locked.ged", "kann nicht gelesen werden (Permission denied)"}})
    EXPECT_EQ(std::count(log.begin(), log.end(), WithVars(t(678), in + path, reason)), 1) << path;
  for (const auto& [folder, copy, reason] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"/ro/more", "/ro/more/z.ged", "kann nicht geschrieben werden (Permission denied)"},
           {"/sub", "/sub/y.ged", "kann nicht geschrieben werden (Not a directory)"}}) {
    const auto at = std::find(log.begin(), log.end(), t(129, out + folder));
    ASSERT_NE(at, log.end()) << folder;
    ASSERT_NE(at + 1, log.end()) << folder;
    EXPECT_EQ(*(at + 1), WithVars(t(673), out + copy, reason)) << folder;
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), t(130, "a.ged")), 1);
  EXPECT_EQ(log.back(), t(677, "4"));
}

// Failures no file of a test can bring about: each still has the program's own words.
TEST(ConversionReasons, FailuresThatTestsCannotProvokeHaveTheirOwnWords) {
  SetLanguages();
  const std::vector<std::pair<FailureReason, std::string>> cases = {
      {FailureReason::ofWrite(ENOSPC), "kein Platz mehr auf dem Datenträger"},
      {FailureReason::ofWrite(EDQUOT), "kein Platz mehr auf dem Datenträger"},
      {FailureReason::ofWrite(EISDIR), "ist ein Ordner"},
      {FailureReason::ofWrite(EROFS), "kann nicht geschrieben werden (Read-only file system)"},
      {FailureReason::ofFolder(EACCES), "Ordner kann nicht gelesen werden (Permission denied)"},
      {FailureReason::ofRead(EIO), "kann nicht gelesen werden (Input/output error)"},
      {FailureReason::ofException(std::make_exception_ptr(std::bad_alloc())), "nicht genug Arbeitsspeicher"},
      {FailureReason::ofException(std::make_exception_ptr(std::length_error("vector"))), "unerwarteter Fehler (vector)"},
  };
  for (const auto& [reason, text] : cases) EXPECT_EQ(ReasonText(reason, LanguageStrings()), text);
  // Another language speaks its own words.
  const std::optional<TextList> english = BuiltInLanguageTexts("English");
  ASSERT_TRUE(english);
  EXPECT_EQ(ReasonText(FailureReason::ofWrite(ENOSPC), *english), "no space left on the disk");
}

// Bad bytes and control characters are marked; a backslash is marked too, so that a name that
// holds the characters of a mark never looks like a name with the byte.
TEST(ConversionNames, BadBytesControlCharactersAndBackslashesAreMarked) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"J\xC3\xBCrgen.ged", "J\xC3\xBCrgen.ged"},
      {"M\xFCller.ged", "M\\xFCller.ged"},
      {"a\nb\x7F", "a\\x0Ab\\x7F"},
      {"a\\x0Ab.ged", "a\\\\x0Ab.ged"},  // a real backslash
      {"a\\\nb", "a\\\\\\x0Ab"},         // a backslash before a line feed
      // An overlong form, a surrogate and a cut sequence are no UTF-8.
      {"\xC0\xAF\xED\xA0\x80\xE2\x82", "\\xC0\\xAF\\xED\\xA0\\x80\\xE2\\x82"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(ShownName(name), shown) << shown;
  EXPECT_NE(ShownName("a\\x0Ab.ged"), ShownName("a\nb.ged"));
}

// What a write killed midway may leave beside a file is never taken for a file to convert; a copy
// written over a file removes what a killed write of that file left, and only that, as a save does.
TEST_F(Conversion, TheWritersTemporariesAreNotConverted) {
  const std::string text = "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR";
  write("a.ged", text);
  write("c.ged", text);
  write(".varnolt-tmp.b.ged.0123456789ab", text);
  QDir().mkpath(QString::fromStdString(target()));
  const std::string folder = target() + "/";
  // One listing of the folder serves every copy written into it.
  for (const char* name : {".varnolt-tmp.c.ged.0123456789ab", ".varnolt-tmp.d.ged.0123456789ab"}) {
    std::ofstream(folder + name, std::ios::binary) << text;
    test::MakeOld(folder + name);
    test::WriterLeftovers::GiveToTheWriter(folder + name);
  }
  const test::WriterLeftovers leftovers(folder, "a.ged");
  {
    const test::UnprivilegedUser user(dir.path().toStdString());
    convert(plain());
  }
  std::vector<std::string> expected = leftovers.kept(), found;
  for (const char* name : {"a.ged", "c.ged", ".varnolt-tmp.d.ged.0123456789ab"}) expected.emplace_back(name);
  for (const QString& name :
       QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
    found.push_back(name.toStdString());
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
  EXPECT_EQ(read(folder + "victim.ged"), test::WriterLeftovers::kText);
}

// A link in the target folder never carries a copy out of it; one that stays inside is written through.
TEST_F(Conversion, CopiesAreWrittenOnlyInsideTheTargetTree) {
  struct Case {
    const char* what;
    std::string link;      // made in the target folder, relative to it
    std::string linkedTo;  // absolute
    std::string copy;      // the copy's path below the target folder
    std::string written;   // the file that must hold the copy, or "" when none may be written
  };
  const std::string outside = dir.filePath("outside").toStdString();
  const std::vector<Case> cases = {
      {"a link at the copy's path", "a.ged", outside + "/victim.ged", "a.ged", ""},
      {"a linked folder on the way", "sub", outside, "sub/b.ged", ""},
      {"a link that stays inside", "a.ged", target() + "/real/a.ged", "a.ged", target() + "/real/a.ged"},
  };
  const std::string text = "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR";
  for (const Case& c : cases) {
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(QString::fromStdString(outside));
    QDir().mkpath(QString::fromStdString(target() + "/real"));
    std::ofstream(outside + "/victim.ged", std::ios::binary) << "victim";
    std::ofstream(target() + "/real/a.ged", std::ios::binary) << "old";
    ASSERT_TRUE(QFile::link(QString::fromStdString(c.linkedTo), QString::fromStdString(target() + "/" + c.link)));
    write(c.copy, text);
    ConversionOptions o = plain();
    o.subfolders = true;
    const std::vector<std::string> log = convert(o);
    EXPECT_EQ(read(outside + "/victim.ged"), "victim") << c.what;
    EXPECT_EQ(QDir(QString::fromStdString(outside)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"victim.ged"})
        << c.what;
    const std::string copyName = c.copy.substr(c.copy.rfind('/') + 1);
    if (c.written.empty()) {
      const auto refusal = std::find_if(log.begin(), log.end(), [&](const std::string& line) {
        return line == WithVars(t(673), target() + "/" + c.copy,
                                "Verknüpfung führt aus dem Zielordner hinaus, nach '" + c.linkedTo + "'");
      });
      EXPECT_NE(refusal, log.end()) << c.what;
      EXPECT_EQ(std::count(log.begin(), log.end(), t(130, copyName)), 0) << c.what;
      EXPECT_EQ(log[log.size() - 2], t(101)) << c.what;
      EXPECT_EQ(log.back(), t(677, "1")) << c.what;
    } else {
      EXPECT_EQ(read(c.written), text) << c.what;
      EXPECT_TRUE(QFileInfo(QString::fromStdString(target() + "/" + c.link)).isSymLink()) << c.what;
    }
  }
}

// The question before a run counts the originals of the run that a copy would be written over, its
// own or another's: the copy's path is the same file as a source once links and ".." are resolved.
// Each original counts once; copies written over files the run does not read do not count.
TEST_F(Conversion, CountsTheSourcesACopyWouldReplace) {
  const std::string ansi = "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \xE4\r\n0 TRLR\r\n";
  write("a.ged", ansi);
  write("b.ged", ansi);
  write("b_UTF-8.ged", ansi);  // an earlier copy
  write("real.ged", ansi);
  write("sub/c.ged", ansi);
  ASSERT_TRUE(QFile::link("real.ged", QString::fromStdString(source() + "/linked.ged")));
  const std::string out = target();
  QDir().mkpath(QString::fromStdString(out));
  std::ofstream(out + "/a.ged", std::ios::binary) << "an earlier copy";
  ASSERT_TRUE(QFile::link(QString::fromStdString(source()), dir.filePath("to-in")));
  ASSERT_TRUE(QFile::link(QString::fromStdString(source() + "/sub"), QString::fromStdString(out + "/sub")));
  const std::string in = source();
  const std::string viaLink = dir.filePath("to-in").toStdString();
  struct Case {
    const char* what;
    std::string source, target;
    bool suffix, subfolders;
    std::size_t replaced;
  };
  const std::vector<Case> cases = {
      // a, b, b_UTF-8 and real (which linked.ged's copy replaces too, through the link)
      {"the same folder", in, in, false, false, 4},
      {"the same folder with subfolders", in, in, false, true, 5},
      {"the same folder, its name ending in a slash", in + "/", in, false, false, 4},
      {"the target named with ..", in, in + "/../in", false, false, 4},
      {"the target reached through a link", in, viaLink, false, true, 5},
      {"the source reached through a link", viaLink, in, false, false, 4},
      // b's copy b_UTF-8.ged replaces b_UTF-8.ged, a source of the run; linked.ged's copy
      // linked_UTF-8.ged is a file of its own
      {"with the suffix", in, in, true, true, 1},
      {"another folder holding an earlier copy", in, out, false, false, 0},
      // out/sub leads into the source tree: the run refuses to write through it
      {"a link in the target leading to the sources", in, out, false, true, 0},
  };
  for (const Case& c : cases) {
    ConversionOptions o = plain();
    o.suffix = c.suffix;
    o.subfolders = c.subfolders;
    EXPECT_EQ(CountReplacedSources(c.source, c.target, CollectFiles(c.source, o), o), c.replaced) << c.what;
  }
  EXPECT_EQ(CountReplacedSources(in, "", CollectFiles(in, plain()), plain()), 0u);  // no target: nothing written

  // The names are counted, as the run replaces them: a.ged with its hard links b.ged and sub/c.ged
  // is three names, each replaced by its own copy; the link l.ged to it stays a link, its copy
  // replaces a.ged again.
  const std::string names = dir.filePath("names").toStdString();
  QDir().mkpath(QString::fromStdString(names + "/sub"));
  std::ofstream(names + "/a.ged", std::ios::binary) << ansi;
  std::ofstream(names + "/d.ged", std::ios::binary) << ansi;
  ASSERT_EQ(::link((names + "/a.ged").c_str(), (names + "/b.ged").c_str()), 0);
  ASSERT_EQ(::link((names + "/a.ged").c_str(), (names + "/sub/c.ged").c_str()), 0);
  ASSERT_TRUE(QFile::link("a.ged", QString::fromStdString(names + "/l.ged")));
  ConversionOptions o = plain();
  EXPECT_EQ(CountReplacedSources(names, names, CollectFiles(names, o), o), 3u);  // a, b and d
  o.subfolders = true;
  const std::vector<CollectedFile> files = CollectFiles(names, o);
  EXPECT_EQ(CountReplacedSources(names, names, files, o), 4u);
  ConversionRun run(names, names, o, LanguageStrings(), {});
  EXPECT_EQ(run.run(files), 4);
  for (const char* name : {"/a.ged", "/b.ged", "/sub/c.ged", "/d.ged", "/l.ged"})
    EXPECT_EQ(read(names + name), "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xC3\xA4\r\n0 TRLR\r\n") << name;
}

// A target inside the source tree: S/a.ged's copy lands on the original S/sub/a.ged, another file
// the run reads after it. That original is counted, and when the user replaces it, it is converted
// first, so its own copy exists before the copy lands on it. Plain and through a link to S.
TEST_F(Conversion, ACopyThatLandsOnAnotherSourceIsCountedAndThatSourceConvertedFirst) {
  const auto person = [](const std::string& name) {
    return "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME " + name + "\r\n0 TRLR\r\n";
  };
  const std::string linkToIn = dir.filePath("link").toStdString();
  ASSERT_TRUE(QFile::link(QString::fromStdString(source()), QString::fromStdString(linkToIn)));
  struct Case {
    const char* what;
    std::string source, target;
  };
  const std::vector<Case> cases = {
      {"plain", source(), source() + "/sub"},
      {"the target through a link", source(), linkToIn + "/sub"},
      {"the source through a link", linkToIn, source() + "/sub"},
  };
  ConversionOptions o = plain();
  o.subfolders = true;
  for (const Case& c : cases) {
    QDir(QString::fromStdString(source())).removeRecursively();
    write("a.ged", person("Anna"));
    write("b.ged", person("Bea"));
    write("sub/a.ged", person("Bert"));
    const std::vector<CollectedFile> files = CollectFiles(c.source, o);
    ASSERT_EQ(files.size(), 3u) << c.what;
    EXPECT_EQ(CountReplacedSources(c.source, c.target, files, o), 1u) << c.what;

    std::vector<std::string> log;
    std::vector<std::size_t> progress;
    ConversionRun run(c.source, c.target, o, LanguageStrings(), [&log](const std::string& l) { log.push_back(l); });
    EXPECT_EQ(run.run(files, [&progress](std::size_t done) { progress.push_back(done); }), 3) << c.what;
    EXPECT_EQ(read(source() + "/a.ged"), person("Anna")) << c.what;
    EXPECT_EQ(read(source() + "/sub/a.ged"), person("Anna")) << c.what;
    EXPECT_EQ(read(source() + "/sub/sub/a.ged"), person("Bert")) << c.what;
    EXPECT_EQ(read(source() + "/sub/b.ged"), person("Bea")) << c.what;
    // sub/a.ged just before a.ged, b.ged at its place after them
    std::vector<std::string> saved;
    std::copy_if(log.begin(), log.end(), std::back_inserter(saved), [](const std::string& l) {
      return l == t(130, "a.ged") || l == t(130, "b.ged");
    });
    EXPECT_EQ(saved, (std::vector<std::string>{t(130, "a.ged"), t(130, "a.ged"), t(130, "b.ged")})) << c.what;
    EXPECT_EQ(progress, (std::vector<std::size_t>{0, 1, 2, 3})) << c.what;
    EXPECT_EQ(log.back(), t(104)) << c.what;
  }

  // A quit while the source the copy lands on is converted ends the run there: the copy that
  // waited for it is not written, nor is b.ged converted.
  QDir(QString::fromStdString(source())).removeRecursively();
  write("a.ged", person("Anna"));
  write("b.ged", person("Bea"));
  write("sub/a.ged", person("Bert"));
  std::stop_source quit;
  ConversionRun run(source(), source() + "/sub", o, LanguageStrings(), {});
  EXPECT_EQ(run.run(CollectFiles(source(), o), [&quit](std::size_t) { quit.request_stop(); }, {}, quit.get_token()), 1);
  EXPECT_EQ(read(source() + "/sub/a.ged"), person("Bert"));
  EXPECT_EQ(read(source() + "/sub/sub/a.ged"), person("Bert"));
  EXPECT_EQ(read(source() + "/sub/b.ged"), "<missing>");
}

// S/sub is reached by a second path X as well, and the run goes from S into X: S/a.ged's copy
// X/a.ged is the original S/sub/a.ged. The count and the run know it by the file, whatever the
// path's text: through a bind mount (made in a private mount namespace of a child process, so
// nothing stays mounted) and through a link. The count and the run go on in the child, where the
// mount is.
TEST_F(Conversion, AFolderReachedByAnotherPathIsTheSameFolder) {
  const auto person = [](const std::string& name) {
    return "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME " + name + "\r\n0 TRLR\r\n";
  };
  ConversionOptions o = plain();
  o.subfolders = true;
  // "replaced saved files" as the child found them, or why it could not make the second path.
  const auto throughSecondPath = [&](bool bindMount) -> std::string {
    QDir(dir.path()).removeRecursively();
    write("a.ged", person("Anna"));
    write("sub/a.ged", person("Bert"));
    const std::string second = dir.filePath("X").toStdString();
    if (bindMount) QDir().mkpath(QString::fromStdString(second));
    else if (!QFile::link(QString::fromStdString(source() + "/sub"), QString::fromStdString(second))) return "no link";
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(channel[0]);
      std::string result;
      if (bindMount && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                        ::mount((source() + "/sub").c_str(), second.c_str(), nullptr, MS_BIND, nullptr) != 0)) {
        result = std::string("cannot make a bind mount here: ") + std::strerror(errno);
      } else {
        const std::vector<CollectedFile> files = CollectFiles(source(), o);
        const std::size_t replaced = CountReplacedSources(source(), second, files, o);
        ConversionRun run(source(), second, o, LanguageStrings(), {});
        const int saved = run.run(files);
        result = std::to_string(replaced) + " " + std::to_string(saved) + " " + std::to_string(files.size());
      }
      (void)!::write(channel[1], result.data(), result.size());
      ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
  };
  std::string skipped;
  for (const bool bindMount : {false, true}) {
    const std::string result = throughSecondPath(bindMount);
    if (result.starts_with("cannot")) {
      skipped = result;
      continue;
    }
    const char* what = bindMount ? "a bind mount" : "a link";
    EXPECT_EQ(result, "1 2 2") << what;  // one original replaced, two copies of two files
    EXPECT_EQ(read(source() + "/a.ged"), person("Anna")) << what;
    EXPECT_EQ(read(source() + "/sub/a.ged"), person("Anna")) << what;
    EXPECT_EQ(read(source() + "/sub/sub/a.ged"), person("Bert")) << what;
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped << "; the second path was a link only";
}

// Whose content each file holds, by identity. The system hands out the identity of a file that
// is gone again, to a copy written later: it names that copy then, never the original it was.
TEST(ConversionLedger, AnIdentityNamesTheFileThatHasItNow) {
  const FileId a{1, 10}, b{1, 11}, c{1, 12}, other{2, 10};
  ContentLedger ledger;
  ledger.addOriginal(a);
  ledger.addOriginal(b);
  EXPECT_EQ(ledger.ownerOf(a), a);
  EXPECT_EQ(ledger.ownerOf(other), std::nullopt);  // the same inode on another device
  EXPECT_FALSE(ledger.keptElsewhere(b, b));

  // b's copy c lands in a new file: b's content is in b and in c.
  ledger.copied(b, std::nullopt, c);
  EXPECT_EQ(ledger.ownerOf(c), b);
  EXPECT_TRUE(ledger.keptElsewhere(b, b));
  EXPECT_TRUE(ledger.keptElsewhere(b, c));

  // a's copy replaces b, and the system gives it b's old identity: b is gone, its content only in c.
  ledger.copied(a, b, b);
  EXPECT_EQ(ledger.ownerOf(b), a);
  EXPECT_TRUE(ledger.keptElsewhere(a, a));
  EXPECT_FALSE(ledger.keptElsewhere(b, c));
  EXPECT_TRUE(ledger.keptElsewhere(b, a));

  // c is replaced by a's copy too (a new identity): nothing holds b's content any more.
  const FileId d{1, 13};
  ledger.copied(a, c, d);
  EXPECT_EQ(ledger.ownerOf(c), std::nullopt);
  EXPECT_FALSE(ledger.keptElsewhere(b, a));
  EXPECT_TRUE(ledger.keptElsewhere(a, b));
  ledger.clear();
  EXPECT_EQ(ledger.ownerOf(a), std::nullopt);
}

// S/a.ged's copy lands on S/sub/a.ged and S/notes.txt's on S/sub/notes.txt (plain notes, no
// GEDCOM file). When S/sub/a.ged gets no copy of its own, either way, neither copy is written:
// both are logged with the reason and counted, and every original stays as it was.
TEST_F(Conversion, ACopyOverAnOriginalWithoutACopyOfItsOwnIsNotWritten) {
  const std::string anna = "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME Anna M\xFCller\r\n0 TRLR\r\n";
  const std::string carl = "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Carl\r\n0 TRLR\r\n";
  const std::string dora = "Dora: plain notes\r\n";
  const auto bert = [](const std::string& charValue) {
    return "0 HEAD\r\n1 CHAR " + charValue + "\r\n0 @I1@ INDI\r\n1 NAME Bert\r\n0 TRLR\r\n";
  };
  std::string big = bert("UTF-8");
  big.resize(4000, ' ');
  struct Case {
    const char* what;
    std::string subA;
    const char* subSubFile;  // a file where S/sub/sub would be made
    rlim_t sizeLimit;
    int notConverted, failures;
    std::vector<std::string> reported;
  };
  const std::vector<Case> cases = {
      {"an ANSEL file skipped", bert("ANSEL"), nullptr, 0, 4, 2, {}},
      {"an unknown CHAR skipped", bert("FANCY"), nullptr, 0, 4, 2, {}},
      {"a file that ends inside its header", "0 HEAD\r\n1 SOUR Bert\r\n", nullptr, 0, 4, 2, {}},
      {"an empty file", "", nullptr, 0, 4, 2, {}},
      {"its copy's folder cannot be made", bert("UTF-8"), "Eva: no folder\r\n", 0, 5, 3, {"ConvertDialog/GEDCOMdateiSichern"}},
      {"its copy cannot be written", big, nullptr, 1000, 4, 3, {"ConvertDialog/GEDCOMdateiSichern"}},
  };
  ConversionOptions o = plain();
  o.subfolders = o.skipAnsel = o.skipUnknown = true;
  for (const Case& c : cases) {
    QDir(QString::fromStdString(source())).removeRecursively();
    write("a.ged", anna);
    write("notes.txt", carl);
    write("sub/a.ged", c.subA);
    write("sub/notes.txt", dora);
    if (c.subSubFile) write("sub/sub", c.subSubFile);
    std::vector<std::string> log;
    test::FailureCollector failures;
    ConversionRun run(source(), source() + "/sub", o, LanguageStrings(), [&log](const std::string& l) { log.push_back(l); });
    {
      std::optional<test::FileSizeLimit> limit;
      if (c.sizeLimit) limit.emplace(c.sizeLimit);
      EXPECT_EQ(run.run(CollectFiles(source(), o)), 0) << c.what;
    }
    EXPECT_EQ(read(source() + "/a.ged"), anna) << c.what;
    EXPECT_EQ(read(source() + "/notes.txt"), carl) << c.what;
    EXPECT_EQ(read(source() + "/sub/a.ged"), c.subA) << c.what;
    EXPECT_EQ(read(source() + "/sub/notes.txt"), dora) << c.what;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(source() + "/sub/sub/a.ged"))) << c.what;
    for (const char* name : {"a.ged", "notes.txt"}) {
      const std::string refused = WithVars(t(678), source() + "/" + name,
                                           WithVars(t(682), source() + "/sub/" + name));
      EXPECT_EQ(std::count(log.begin(), log.end(), refused), 1) << c.what << "\n" << refused;
    }
    EXPECT_EQ(run.writeFailures(), c.failures) << c.what;
    EXPECT_EQ(log.back(), t(677, std::to_string(c.notConverted))) << c.what;
    EXPECT_EQ(failures.locations(), c.reported) << c.what;
  }

  // S/sub/a.ged cannot be read (it became a folder after the files were collected).
  QDir(QString::fromStdString(source())).removeRecursively();
  write("a.ged", anna);
  write("sub/a.ged", bert("UTF-8"));
  const std::vector<CollectedFile> files = CollectFiles(source(), o);
  ASSERT_TRUE(QFile::remove(QString::fromStdString(source() + "/sub/a.ged")));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(source() + "/sub/a.ged")));
  test::FailureCollector failures;
  std::vector<std::string> log;
  ConversionRun failing(source(), source() + "/sub", o, LanguageStrings(), [&log](const std::string& l) { log.push_back(l); });
  EXPECT_EQ(failing.run(files), 0);
  EXPECT_EQ(read(source() + "/a.ged"), anna);
  EXPECT_TRUE(QFileInfo(QString::fromStdString(source() + "/sub/a.ged")).isDir());
  EXPECT_EQ(std::count(log.begin(), log.end(),
                       WithVars(t(678), source() + "/a.ged", WithVars(t(682), source() + "/sub/a.ged"))),
            1);
  EXPECT_EQ(failures.locations(), std::vector<std::string>{"ConvertDialog/GEDCOMdateiLaden"});
  EXPECT_EQ(log.back(), t(677, "2"));
}

// Copies that follow each other down the tree are written from the deepest up; copies in a loop
// through links (S/t/t/t leads back to S/t) cannot be: each would replace an original whose own
// copy waits for it. None of them is written, nor the copy that lands on the loop.
TEST_F(Conversion, AChainOfCopiesIsWrittenFromItsEndAndALoopNotAtAll) {
  const auto person = [](const std::string& name) {
    return "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME " + name + "\r\n0 TRLR\r\n";
  };
  ConversionOptions o = plain();
  o.subfolders = true;
  write("a.ged", person("Anna"));
  write("t/a.ged", person("Bert"));
  write("t/t/a.ged", person("Cora"));
  ConversionRun chain(source(), source() + "/t", o, LanguageStrings(), {});
  EXPECT_EQ(chain.run(CollectFiles(source(), o)), 3);
  EXPECT_EQ(read(source() + "/t/a.ged"), person("Anna"));
  EXPECT_EQ(read(source() + "/t/t/a.ged"), person("Bert"));
  EXPECT_EQ(read(source() + "/t/t/t/a.ged"), person("Cora"));

  QDir(QString::fromStdString(source())).removeRecursively();
  write("a.ged", person("Anna"));
  write("t/a.ged", person("Bert"));
  write("t/t/a.ged", person("Cora"));
  ASSERT_TRUE(QFile::link(QString::fromStdString(source() + "/t"), QString::fromStdString(source() + "/t/t/t")));
  std::vector<std::string> log;
  ConversionRun loop(source(), source() + "/t", o, LanguageStrings(), [&log](const std::string& l) { log.push_back(l); });
  EXPECT_EQ(loop.run(CollectFiles(source(), o)), 0);
  EXPECT_EQ(loop.writeFailures(), 3);
  EXPECT_EQ(read(source() + "/a.ged"), person("Anna"));
  EXPECT_EQ(read(source() + "/t/a.ged"), person("Bert"));
  EXPECT_EQ(read(source() + "/t/t/a.ged"), person("Cora"));
  const auto refused = [&](const std::string& file, const std::string& copy) {
    return WithVars(t(678), source() + file, WithVars(t(682), source() + copy));
  };
  const std::vector<std::string> expected = {
      refused("/t/t/a.ged", "/t/t/t/a.ged"), refused("/t/a.ged", "/t/t/a.ged"), refused("/a.ged", "/t/a.ged")};
  std::vector<std::string> lines;
  std::copy_if(log.begin(), log.end(), std::back_inserter(lines), [](const std::string& l) { return l.starts_with("'"); });
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(log.back(), t(677, "3"));
}

// A run killed at any of its steps (here: after each log line) leaves every original's content in
// a file: the original or its own copy. The run goes on in a child process the test kills.
TEST_F(Conversion, AKilledRunLeavesEveryOriginalInAFile) {
  struct Original {
    std::string path, copy, bytes, mark;
  };
  const auto person = [](const std::string& charValue, const std::string& name) {
    return "0 HEAD\r\n1 CHAR " + charValue + "\r\n0 @I1@ INDI\r\n1 NAME " + name + "\r\n0 TRLR\r\n";
  };
  const std::string in = source();
  const std::vector<Original> originals = {
      {"/a.ged", "/sub/a.ged", person("ANSI", "Anna"), "Anna"},
      {"/b.ged", "/sub/b.ged", person("ANSI", "Eva"), "Eva"},
      {"/notes.txt", "/sub/notes.txt", person("UTF-8", "Carl"), "Carl"},
      {"/sub/a.ged", "/sub/sub/a.ged", person("ANSEL", "Bert"), "Bert"},
      {"/sub/b.ged", "/sub/sub/b.ged", person("ASCII", "Fritz"), "Fritz"},
      {"/sub/notes.txt", "/sub/sub/notes.txt", "Dora: plain notes\r\n", "Dora"},
      {"/sub/sub/b.ged", "/sub/sub/sub/b.ged", person("UTF-8", "Gina"), "Gina"},
  };
  ConversionOptions o = plain();
  o.subfolders = o.skipAnsel = true;
  bool finished = false;
  for (int killAt = 1; !finished && killAt < 200; ++killAt) {
    QDir(QString::fromStdString(in)).removeRecursively();
    for (const Original& original : originals) write(original.path.substr(1), original.bytes);
    const std::vector<CollectedFile> files = CollectFiles(in, o);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int lines = 0;
      ConversionRun run(in, in + "/sub", o, LanguageStrings(), [&lines, killAt](const std::string&) {
        if (++lines == killAt) ::raise(SIGKILL);
      });
      run.run(files);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    finished = WIFEXITED(status);
    ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;
    for (const Original& original : originals)
      EXPECT_TRUE(read(in + original.path).find(original.mark) != std::string::npos ||
                  read(in + original.copy).find(original.mark) != std::string::npos)
          << original.mark << " is in no file after a kill at log line " << killAt;
  }
  EXPECT_TRUE(finished);
  // The whole run: the chain b -> sub/b -> sub/sub/b is written, the copies over the originals
  // that get none of their own (the ANSEL file, the notes) are not.
  EXPECT_EQ(read(in + "/sub/b.ged"), person("UTF-8", "Eva"));
  EXPECT_EQ(read(in + "/sub/sub/b.ged"), person("UTF-8", "Fritz"));
  EXPECT_EQ(read(in + "/sub/sub/sub/b.ged"), person("UTF-8", "Gina"));
  EXPECT_EQ(read(in + "/sub/a.ged"), person("ANSEL", "Bert"));
  EXPECT_EQ(read(in + "/sub/notes.txt"), "Dora: plain notes\r\n");
}

TEST(ConversionCount, CountLines) {
  SetLanguages();
  const TextList& texts = LanguageStrings();
  EXPECT_EQ(SavedCountLine(0, texts), texts[101]);
  EXPECT_EQ(SavedCountLine(10, texts), texts[111]);
  EXPECT_EQ(SavedCountLine(11, texts), "11 " + texts[112]);
}

}  // namespace
}  // namespace vnt::tools
