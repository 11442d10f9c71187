#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

#include "core/TextTable.h"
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
      {"header-only.ged", "0 HEAD\r\n1 SOUR X\r\n", {}, ""},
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
  EXPECT_EQ(log[log.size() - 2], t(100));
  EXPECT_EQ(log.back(), t(108));  // seven copies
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

TEST(ConversionCount, CountLines) {
  SetLanguages();
  const TextList& texts = LanguageStrings();
  EXPECT_EQ(SavedCountLine(0, texts), texts[101]);
  EXPECT_EQ(SavedCountLine(10, texts), texts[111]);
  EXPECT_EQ(SavedCountLine(11, texts), "11 " + texts[112]);
}

}  // namespace
}  // namespace vnt::tools
