#include <gtest/gtest.h>

#include "LetGoHold.h"
#include "TestFiles.h"
#include "TestLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/TextTable.h"
#include "document/Document.h"
#include "document/EncodingDetection.h"

namespace vnt {
namespace {

struct Notices {
  std::vector<std::string> texts;
  LoadHooks hooks() {
    LoadHooks h;
    h.notice = [this](const std::string& text) { texts.push_back(text); };
    return h;
  }
};

class DocumentLoad : public testing::Test {
 protected:
  static void SetUpTestSuite() { SetLanguages(); }
  QTemporaryDir dir;
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(DocumentLoad, EverySampleLoads) {
  struct Sample {
    const char* name;
    std::size_t persons;
    bool byteOrderMark;
  };
  for (const Sample& s : std::vector<Sample>{{"555SAMPLE.GED", 3, true}, {"555SAMPLE16BE.GED", 3, false},
                                            {"555SAMPLE16LE.GED", 3, false}, {"TGC55C.ged", 15, false},
                                            {"TGC55CLF.ged", 15, false}, {"allged.ged", 8, false},
                                            {"pres2020.ged", 2322, true}, {"royal92.ged", 3010, false}}) {
    Document doc;
    LoadResult result = doc.load(test::SamplePath(s.name));
    ASSERT_EQ(result.outcome, LoadOutcome::Loaded) << s.name;
    EXPECT_TRUE(result.encodingRecognised) << s.name;
    EXPECT_EQ(doc.lines()[0], "0 HEAD") << s.name;  // no byte-order mark left in the first line
    EXPECT_EQ(doc.persons()->personCount(), s.persons) << s.name;
    EXPECT_EQ(doc.recordIndex()->count(RecordType::INDI), s.persons) << s.name;
    EXPECT_TRUE(doc.recordIndex()->rows.back().trailer) << s.name;
    EXPECT_TRUE(doc.hasLoadedFile());
    EXPECT_EQ(doc.fileName(), s.name);
    EXPECT_EQ(doc.file(), test::SamplePath(s.name));
    EXPECT_EQ(doc.lineEnd(), "\n");  // loading leaves Zeilenende alone
    EXPECT_EQ(doc.hadUtf8ByteOrderMark(), s.byteOrderMark) << s.name;
  }
}

// The lines with trailing blanks cut and the CHAR value left out: what the UTF-8 and the UTF-16
// sample share.
std::vector<std::string> comparable(const Document& doc) {
  std::vector<std::string> out;
  for (std::string line : test::LinesOf(doc.lines())) {
    if (line.rfind("1 CHAR", 0) == 0) line = "1 CHAR";
    out.emplace_back(TrimRight(line));
  }
  return out;
}

TEST_F(DocumentLoad, SameTextInEveryEncodingAndLineEndGivesTheSameLines) {
  Document utf8, be, le, cr, crlf;
  ASSERT_EQ(utf8.load(test::SamplePath("555SAMPLE.GED")).outcome, LoadOutcome::Loaded);
  ASSERT_EQ(be.load(test::SamplePath("555SAMPLE16BE.GED")).outcome, LoadOutcome::Loaded);
  ASSERT_EQ(le.load(test::SamplePath("555SAMPLE16LE.GED")).outcome, LoadOutcome::Loaded);
  EXPECT_EQ(comparable(be), comparable(utf8));
  EXPECT_EQ(comparable(le), comparable(utf8));

  // UTF-16 without its byte-order mark is known by its zero bytes.
  Document bare;
  std::string bytes = test::ReadFileBytes(test::SamplePath("555SAMPLE16LE.GED")).substr(2);
  ASSERT_EQ(bare.loadBytes(bytes, "bare.ged").outcome, LoadOutcome::Loaded);
  EXPECT_EQ(comparable(bare), comparable(utf8));

  ASSERT_EQ(cr.load(test::SamplePath("TGC55C.ged")).outcome, LoadOutcome::Loaded);
  ASSERT_EQ(crlf.load(test::SamplePath("TGC55CLF.ged")).outcome, LoadOutcome::Loaded);
  EXPECT_EQ(cr.lines().size(), crlf.lines().size());
  EXPECT_EQ(cr.encodingName(), "ANSEL");
}

TEST_F(DocumentLoad, RefusalsChangeNothing) {
  Document doc;
  ASSERT_EQ(doc.load(test::SamplePath("allged.ged")).outcome, LoadOutcome::Loaded);
  doc.setChanged(true);
  const auto before = test::LinesOf(doc.lines());

  struct Case {
    std::string path;
    LoadOutcome outcome;
  };
  write("wrong.ged.bak", "0 HEAD\n0 TRLR\n");
  write("blank.ged ", "0 HEAD\n0 TRLR\n");
  write("language.txt", "0 HEAD\n0 TRLR\n");
  QDir(dir.path()).mkdir("folder.ged");
  for (const Case& c : std::vector<Case>{
           {dir.path().toStdString() + "/folder.ged", LoadOutcome::Folder},
           {dir.path().toStdString() + "/wrong.ged.bak", LoadOutcome::WrongExtension},
           {dir.path().toStdString() + "/blank.ged ", LoadOutcome::WrongExtension},
           {dir.path().toStdString() + "/language.txt", LoadOutcome::WrongExtension},
           {dir.path().toStdString() + "/missing.ged", LoadOutcome::Missing},
           {write("empty.ged", ""), LoadOutcome::EmptyFile},
           {write("blanks.ged", " \r\n\t\r\n\r\n"), LoadOutcome::EmptyFile},
       }) {
    Notices notices;
    LoadResult result = doc.load(c.path, notices.hooks());
    EXPECT_EQ(result.outcome, c.outcome) << c.path;
    EXPECT_EQ(notices.texts.size(), 1u) << c.path;
    EXPECT_EQ(test::LinesOf(doc.lines()), before) << c.path;
    EXPECT_EQ(doc.fileName(), "allged.ged");
    EXPECT_TRUE(doc.changed());
  }
}

TEST_F(DocumentLoad, GedExtensionInAnyCase) {
  EXPECT_TRUE(Document::HasGedExtension("a.ged"));
  EXPECT_TRUE(Document::HasGedExtension("A.GED"));
  EXPECT_TRUE(Document::HasGedExtension("x.y.Ged"));
  EXPECT_TRUE(Document::HasGedExtension("ged"));
  EXPECT_FALSE(Document::HasGedExtension("a.ged.txt"));
  EXPECT_FALSE(Document::HasGedExtension("a.ged "));
  EXPECT_FALSE(Document::HasGedExtension("a.gedcom"));
}

TEST_F(DocumentLoad, LinesAreSplitTrimmedAndBlankLinesCounted) {
  Document doc;
  Notices notices;
  const std::string text =
      "\r\n  \r\n0 HEAD\r\n1 CHAR UTF-8\r\n\r\n0 @I1@ INDI\r\n    1 NAME Indented /Person/\r\n   1 BIRT\r\n"
      "      2 DATE 1 JAN 1900\r\n\t\r\n0 TRLR\r\n\r\n  \r\n";
  LoadResult result = doc.loadBytes(text, "t.ged", notices.hooks());
  ASSERT_EQ(result.outcome, LoadOutcome::Loaded);
  EXPECT_EQ(test::LinesOf(doc.lines()), (std::vector<std::string>{"0 HEAD", "1 CHAR UTF-8", "0 @I1@ INDI",
                                                    "1 NAME Indented /Person/", "1 BIRT", "2 DATE 1 JAN 1900",
                                                    "0 TRLR"}));
  EXPECT_EQ(result.blankLinesRemoved, 4u);  // two before the header, two inside; not the end
  ASSERT_EQ(notices.texts.size(), 1u);
  EXPECT_NE(notices.texts[0].find('4'), std::string::npos);
  // Indented event lines keep their dates.
  EXPECT_EQ((*doc.persons())[1].Geburtsdatum, "1 JAN 1900");

  Document one;
  ASSERT_EQ(one.loadBytes("0 HEAD", "one.ged").outcome, LoadOutcome::Loaded);
  EXPECT_EQ(test::LinesOf(one.lines()), (std::vector<std::string>{"0 HEAD"}));

  Document wide;
  std::string longLine = "1 NOTE " + std::string(100000, 'w');
  ASSERT_EQ(wide.loadBytes("0 HEAD\n1 CHAR UTF-8\n" + longLine + "\n0 TRLR\n", "w.ged").outcome, LoadOutcome::Loaded);
  EXPECT_EQ(wide.lines()[2], longLine);
}

TEST_F(DocumentLoad, PersonsAreMadeOnFirstNeedFromTheLinesOfTheLastBuild) {
  Document doc;
  const std::string text =
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 SEX  M  \n1 BIRT\n2 DATE ABT\n3 CONC  1900\n1 BURI\n2 DATE 1950\n1 CREM\n2 DATE 1951\n"
      "0 @I2@ INDI\n1 NAME First /One/\n1 CREM\n2 DATE 1 MAY 1980\n1 BURI\n1 NAME Second /Two/ Jr\n"
      "1 DEAT\n2 DATE 3 MAR\n3 CONT 1970\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n"
      "0 @I3@ INDI\n1 CHRA\n2 DATE 2 FEB 1901  \n1 NAME /Only/\n"
      "0 TRLR\n";
  ASSERT_EQ(doc.loadBytes(text, "p.ged").outcome, LoadOutcome::Loaded);
  // The load only notes the records: the count is known, the table is not made.
  EXPECT_EQ(doc.personCount(), 3u);
  EXPECT_FALSE(doc.personSource()->made());

  // An edit in place before anyone asks does not reach the persons, as with a table made at once.
  doc.mutableLines().set(16, "1 NAME Edited /Name/");
  using Fields = std::vector<std::string>;
  auto fields = [](const Datensatz& p) {
    Fields out;
    for (std::string_view text : {p.Indexnummer, p.Vornamen, p.Nachname, p.Geburtsdatum, p.Taufdatum,
                                  p.Sterbedatum, p.Bestattungsdatum, p.Geschlecht})
      out.emplace_back(text);
    out.insert(out.begin() + 3, std::to_string(p.GEDCOMzeile));
    return out;
  };
  const std::shared_ptr<const PersonTable> persons = doc.persons();
  ASSERT_EQ(persons->personCount(), 3u);
  EXPECT_TRUE(doc.personSource()->made());
  EXPECT_EQ(doc.persons(), persons);  // made once, shared afterwards
  EXPECT_EQ(fields((*persons)[0]), Fields({"", "", "", "0", "", "", "", "", ""}));
  // No name; a continued date keeps its first part; burial then cremation: the later decides.
  EXPECT_EQ(fields((*persons)[1]), Fields({"@I1@", "", "", "0", "ABT", "", "", "1951", "M"}));
  // Two name lines: the second decides; a burial without date keeps the cremation's.
  EXPECT_EQ(fields((*persons)[2]), Fields({"@I2@", "Second ", "Two", "16", "", "", "3 MAR", "1 MAY 1980", ""}));
  // CHRA counts as christening; the record after a family is still found.
  EXPECT_EQ(fields((*persons)[3]), Fields({"@I3@", "", "Only", "25", "", "2 FEB 1901  ", "", "", ""}));

  // The next build takes the edit.
  doc.buildTable();
  EXPECT_EQ(fields((*doc.persons())[2]), Fields({"@I2@", "Edited ", "Name", "16", "", "", "3 MAR", "1 MAY 1980", ""}));
}

// A rebuild hands the old index and persons (which hold the lines of their build) to the let-go
// thread: neither is freed on the caller's thread, and both are freed there.
TEST_F(DocumentLoad, ARebuildLetsTheOldIndexAndPersonsGoOffItsThread) {
  Document doc;
  ASSERT_EQ(doc.loadBytes("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n", "p.ged").outcome,
            LoadOutcome::Loaded);
  ASSERT_TRUE(doc.buildTable().index);
  const std::weak_ptr<const RecordIndex> index = doc.recordIndex();
  const std::weak_ptr<const PersonSource> persons = doc.personSource();
  ASSERT_FALSE(index.expired());
  ASSERT_EQ(doc.personCount(), 1u);
  {
    const test::LetGoHold hold;
    ASSERT_TRUE(doc.buildTable().index);
    EXPECT_FALSE(index.expired()) << "the old index was freed on the caller's thread";
    EXPECT_FALSE(persons.expired()) << "the old persons were freed on the caller's thread";
  }
  EXPECT_TRUE(index.expired());
  EXPECT_TRUE(persons.expired());
  EXPECT_EQ(doc.personCount(), 1u);
}

// A document that goes (another file loaded over it, or the document cleared) goes to the let-go
// thread whole: its text, lines, index and persons are not freed on the caller's thread.
TEST_F(DocumentLoad, ADocumentThatGoesIsFreedOffTheCallersThread) {
  const std::string file = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n";
  const std::vector<std::pair<const char*, std::function<void(Document&)>>> ways = {
      {"a load", [&](Document& doc) { ASSERT_EQ(doc.loadBytes(file, "q.ged").outcome, LoadOutcome::Loaded); }},
      {"a clear", [](Document& doc) { doc.clear(); }}};
  for (const auto& [way, go] : ways) {
    SCOPED_TRACE(way);
    Document doc;
    ASSERT_EQ(doc.loadBytes(file, "p.ged").outcome, LoadOutcome::Loaded);
    ASSERT_TRUE(doc.buildTable().index);
    ASSERT_EQ(doc.personCount(), 1u);
    const std::weak_ptr<const std::string> text = doc.text();
    const std::weak_ptr<const std::string> buffer = doc.lines().buffer();
    const std::weak_ptr<const RecordIndex> index = doc.recordIndex();
    const std::weak_ptr<const PersonSource> persons = doc.personSource();
    {
      const test::LetGoHold hold;
      go(doc);
      EXPECT_FALSE(text.expired()) << "the text was freed on the caller's thread";
      EXPECT_FALSE(buffer.expired()) << "the lines were freed on the caller's thread";
      EXPECT_FALSE(index.expired()) << "the index was freed on the caller's thread";
      EXPECT_FALSE(persons.expired()) << "the persons were freed on the caller's thread";
    }
    EXPECT_TRUE(text.expired());
    EXPECT_TRUE(buffer.expired());
    EXPECT_TRUE(index.expired());
    EXPECT_TRUE(persons.expired());
  }
}

TEST_F(DocumentLoad, LineEndsOfEveryKindCountBlankLinesAlike) {
  struct Case {
    std::string text;
    std::size_t blank;
  };
  for (const Case& c : std::vector<Case>{{"0 HEAD\r\n1 A\r\n0 TRLR", 0},
                                         {"0 HEAD\n\r1 A\n\r0 TRLR", 0},
                                         {"0 HEAD\n\n\r1 A\r0 TRLR", 0},  // LF LF CR: one line end
                                         {"0 HEAD\r\n\r\n1 A\n0 TRLR", 1},
                                         {"0 HEAD\r\r1 A\n\n\n0 TRLR", 3},
                                         {"0 HEAD\r\n\n\r1 A\r0 TRLR", 1}}) {
    Document doc;
    LoadResult result = doc.loadBytes(c.text, "e.ged");
    ASSERT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(test::LinesOf(doc.lines()), (std::vector<std::string>{"0 HEAD", "1 A", "0 TRLR"})) << testing::PrintToString(c.text);
    EXPECT_EQ(result.blankLinesRemoved, c.blank) << testing::PrintToString(c.text);
  }
}

TEST_F(DocumentLoad, BadBytesOfUtf16AreFoundOnTheirLineAfterTheLineEndsAreUnified) {
  // UTF-16LE with CR LF line ends; "?" stands for a lone high surrogate, on the eighth line.
  const std::string text = "0 HEAD\r\n1 CHAR UNICODE\r\n1 A\r\n1 A\r\n1 A\r\n1 A\r\n1 A\r\n1 ? B\r\n1 C\r\n0 TRLR\r\n";
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    if (c == '?') bytes += std::string("\x00\xD8", 2);
    else bytes += std::string{c, '\0'};
  }
  Document doc;
  ASSERT_EQ(doc.loadBytes(bytes, "bad.ged").outcome, LoadOutcome::Loaded);
  ASSERT_EQ(doc.lines().size(), 10u);
  EXPECT_EQ(doc.linesWithBadBytes(), std::vector<std::size_t>{7});
}

// A file declaring UTF-8 with Latin-1 bytes: one notice names how many lines hold such bytes and
// the numbers of the first five as the user sees them (after the blank lines went). The marks the
// notice reads follow removals and insertions; an edited line holds what was typed, unmarked.
TEST_F(DocumentLoad, UndecodableBytesAreNoticedOnceAndTheirMarksFollowEdits) {
  const std::string text =
      "0 HEAD\n1 CHAR UTF-8\n\n0 @I1@ INDI\n1 NAME J\xE4rg /M\xFCller/\n1 NOTE ok\n1 NOTE \xF6\n"
      "1 NOTE \xF6\n1 NOTE \xF6\n1 NOTE ok\n1 NOTE \xF6\n1 NOTE \xF6\n0 TRLR\n";
  Document doc;
  Notices notices;
  ASSERT_EQ(doc.loadBytes(text, "latin.ged", notices.hooks()).outcome, LoadOutcome::Loaded);
  ASSERT_EQ(notices.texts.size(), 2u);  // the blank line's, then this one
  EXPECT_EQ(notices.texts[1],
            "Es wurden 6 Zeilen mit Zeichen gefunden, die nicht der angegebenen Zeichenkodierung entsprechen "
            "(Zeile 4, 6, 7, 8, 10, ...). Diese Zeichen werden als '\xEF\xBF\xBD' angezeigt.");
  EXPECT_EQ(doc.lines()[3], "1 NAME J\xEF\xBF\xBDrg /M\xEF\xBF\xBDller/");

  LineTable& lines = doc.mutableLines();
  const auto marked = [&] { return FindMarkedLines(lines, doc.badByteMarks()); };
  lines.remove(1);                  // "1 CHAR UTF-8"
  lines.set(5, "1 NOTE typed");     // was line 7 of the file
  lines.insert(0, "0 @N1@ NOTE \xEF\xBF\xBD");  // typed: U+FFFD as such is no mark
  EXPECT_EQ(marked().count, 5u);
  EXPECT_EQ(marked().first, (std::vector<std::size_t>{3, 5, 7, 9, 10}));
  EXPECT_EQ(BadByteNotice(marked()),
            "Es wurden 5 Zeilen mit Zeichen gefunden, die nicht der angegebenen Zeichenkodierung entsprechen "
            "(Zeile 4, 6, 8, 10, 11). Diese Zeichen werden als '\xEF\xBF\xBD' angezeigt.");
  EXPECT_EQ(BadByteSaveQuestion(5),
            "5 Zeilen enthalten Zeichen, die nicht der angegebenen Zeichenkodierung entsprechen. Beim Speichern "
            "werden sie durch '\xEF\xBF\xBD' ersetzt und gehen verloren. Trotzdem speichern?");
  for (std::size_t i : marked().first) lines.set(i, "1 NOTE mended");
  EXPECT_EQ(marked().count, 0u);
  EXPECT_EQ(BadByteNotice(marked()), "");

  // A file its declared encoding reads in full gets no notice, nor does one read as Latin-1.
  for (const std::string& clean : {std::string("0 HEAD\n1 CHAR UTF-8\n1 NOTE J\xC3\xA4rg\n0 TRLR\n"),
                                   std::string("0 HEAD\n1 CHAR ANSI\n1 NOTE J\xE4rg\n0 TRLR\n")}) {
    Notices none;
    ASSERT_EQ(doc.loadBytes(clean, "clean.ged", none.hooks()).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(none.texts, std::vector<std::string>{}) << clean;
    EXPECT_EQ(FindMarkedLines(doc.lines(), doc.badByteMarks()).count, 0u);
  }
}

// A line longer than the line table's spans holds its undecodable bytes like any other line: the
// load marks it, and the lines before and after it keep their own marks.
TEST_F(DocumentLoad, UndecodableBytesAroundAndInsideAVeryLongLineAreMarkedOnTheirOwnLines) {
  std::string huge(17u << 20, 'x');
  huge[huge.size() / 2] = '\xE4';
  const std::string text = "0 HEAD\n1 CHAR UTF-8\n1 NOTE \xF6\n1 NOTE " + huge + "\n1 NOTE ok\n1 NOTE \xFC\n0 TRLR\n";
  Document doc;
  ASSERT_EQ(doc.loadBytes(text, "long.ged").outcome, LoadOutcome::Loaded);
  ASSERT_EQ(doc.lines().size(), 7u);
  EXPECT_NE(doc.lines()[3].find("\xEF\xBF\xBD"), std::string_view::npos);
  const std::vector<std::size_t> expected = {2, 3, 5};
  EXPECT_EQ(doc.linesWithBadBytes(), expected);
  const MarkedLines marked = FindMarkedLines(doc.lines(), doc.badByteMarks());
  EXPECT_EQ(marked.count, 3u);
  EXPECT_EQ(marked.first, expected);
}

TEST_F(DocumentLoad, TextCalledUtf16IsDecodedAsUtf16) {
  // 1 KB of 8-bit text, then UTF-16: the one UTF-16 test and the decoder agree, so either the
  // whole file is decoded or none of it is taken for UTF-16; no line is left full of zero bytes.
  std::string ascii = "0 HEAD\r\n1 CHAR UTF-8\r\n";
  while (ascii.size() < 1024) ascii += "1 NOTE padding\r\n";
  std::string utf16;
  for (int i = 0; i < 400; ++i)
    for (char c : std::string("1 NOTE wide\r\n")) utf16 += std::string{c, '\0'};
  for (const std::string& bytes : {ascii + utf16, utf16 + ascii}) {
    Document doc;
    const LoadResult result = doc.loadBytes(bytes, "mixed.ged");
    ASSERT_EQ(result.outcome, LoadOutcome::Loaded);
    for (std::size_t i = 0; i < doc.lines().size(); ++i)
      ASSERT_EQ(doc.lines()[i].find('\0'), std::string_view::npos) << result.encodingName << " line " << i;
  }
}

TEST_F(DocumentLoad, LanguageFileIsHandedBack) {
  std::string language = "<English>\nLanguageDate: 2020\n";
  for (int i = 0; i < 9; ++i) language += "LanguageStrings(" + std::to_string(i) + ")=Text\n";
  Document doc;
  doc.setWelcomeText("Welcome");
  EXPECT_EQ(doc.loadBytes(language, "lang.ged").outcome, LoadOutcome::LanguageFile);
  EXPECT_EQ(test::LinesOf(doc.lines()), (std::vector<std::string>{"Welcome"}));
  EXPECT_TRUE(doc.file().empty());

  // Ten lines are never a language file.
  std::string ten = language.substr(0, language.rfind("LanguageStrings("));
  EXPECT_EQ(doc.loadBytes(ten, "ten.ged").outcome, LoadOutcome::Loaded);
}

TEST_F(DocumentLoad, UnknownEncodingAsksAndAStoppedConversionKeepsThePreviousDocument) {
  struct Asker : EncodingAsker {
    int asked = 0;
    std::optional<TextEncoding> AskEncoding() override {
      ++asked;
      return TextEncoding::Windows1252;
    }
  } asker;
  Document doc;
  LoadHooks hooks;
  hooks.asker = &asker;
  // A header with no CHAR line and no record after it: the program must ask.
  LoadResult result = doc.loadBytes("0 HEAD\n1 NOTE caf\xE9\n", "ask.ged", hooks);
  EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
  EXPECT_EQ(asker.asked, 1);
  EXPECT_EQ(doc.lines()[1], "1 NOTE caf\xC3\xA9");

  // Escape during the ANSEL conversion: the load is given up, nothing of it stays.
  Notices notices;
  LoadHooks stop = notices.hooks();
  std::stop_source stopped;
  stopped.request_stop();
  stop.stop = stopped.get_token();
  const auto before = test::LinesOf(doc.lines());
  result = doc.load(test::SamplePath("royal92.ged"), stop);
  EXPECT_EQ(result.outcome, LoadOutcome::EncodingCancelled);
  EXPECT_EQ(test::LinesOf(doc.lines()), before);
  EXPECT_EQ(doc.fileName(), "ask.ged");
  EXPECT_EQ(notices.texts.size(), 1u);
}

TEST_F(DocumentLoad, CancelledEncodingQuestionKeepsThePreviousDocument) {
  struct Cancel : EncodingAsker {
    std::optional<TextEncoding> AskEncoding() override { return std::nullopt; }
  } asker;
  Document doc;
  ASSERT_EQ(doc.loadBytes("0 HEAD\n1 CHAR UTF-8\n0 TRLR\n", "first.ged").outcome, LoadOutcome::Loaded);
  const auto before = test::LinesOf(doc.lines());
  Notices notices;
  LoadHooks hooks = notices.hooks();
  hooks.asker = &asker;
  LoadResult result = doc.loadBytes("0 HEAD\n1 NOTE caf\xE9\n", "ask.ged", hooks);
  EXPECT_EQ(result.outcome, LoadOutcome::EncodingCancelled);
  EXPECT_EQ(test::LinesOf(doc.lines()), before);
  EXPECT_EQ(doc.fileName(), "first.ged");
}

TEST_F(DocumentLoad, HeaderWithoutCharIsLatin1WithANotice) {
  Document doc;
  Notices notices;
  LoadResult result = doc.loadBytes("0 HEAD\n0 @I1@ INDI\n1 NAME Andr\xE9 /M/\n0 TRLR\n", "l.ged", notices.hooks());
  ASSERT_EQ(result.outcome, LoadOutcome::Loaded);
  EXPECT_FALSE(result.encodingRecognised);
  EXPECT_EQ(notices.texts.size(), 1u);
  EXPECT_EQ((*doc.persons())[1].Vornamen, "Andr\xC3\xA9 ");
}

TEST_F(DocumentLoad, StoppedBuildDuringALoadEmptiesTheDocument) {
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (int i = 0; i < 5000; ++i) text += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME A /B/\n";
  text += "0 TRLR\n";
  Document doc;
  LoadHooks hooks;
  std::stop_source stop;
  hooks.stop = stop.get_token();
  hooks.buildIntervalMs = 0;
  // The user confirms the stop question while the record table is built.
  hooks.progress = [&stop](LoadPhase phase, std::size_t, std::size_t) {
    if (phase == LoadPhase::Build) stop.request_stop();
  };
  // A copy: should the stop fail, the save below must not reach a shared sample.
  ASSERT_EQ(doc.load(write("first.ged", test::ReadSample("allged.ged"))).outcome, LoadOutcome::Loaded);
  LoadResult result = doc.loadBytes(text, "stop.ged", hooks);
  EXPECT_EQ(result.outcome, LoadOutcome::Stopped);
  EXPECT_TRUE(doc.lines().empty());
  EXPECT_TRUE(doc.recordIndex()->stopped);
  EXPECT_EQ(doc.persons()->size(), 1u);
  EXPECT_FALSE(doc.hasLoadedFile());
  EXPECT_EQ(doc.save().outcome, SaveOutcome::NothingToSave);
}

TEST_F(DocumentLoad, CommandsAreRefusedWhileABuildRuns) {
  Document doc;
  doc.setWelcomeText("0 HEAD\n" + std::string(3000, 'x') + "\n0 TRLR");
  for (int i = 0; i < 3000; ++i) doc.mutableLines().append("1 NOTE filler");
  BuildHooks hooks;
  hooks.intervalMs = 0;
  LoadOutcome nested = LoadOutcome::Loaded;
  bool welcome = true;
  RecordTableBuild inner;
  hooks.progress = [&](std::size_t, std::size_t) {
    if (!doc.jobRunning()) return;
    nested = doc.loadBytes("0 HEAD\n0 TRLR\n", "n.ged").outcome;
    welcome = doc.setWelcomeText("x");
    inner = doc.buildTable();
  };
  RecordTableBuild build = doc.buildTable(hooks);
  ASSERT_TRUE(build.index);
  EXPECT_EQ(nested, LoadOutcome::Busy);
  EXPECT_FALSE(welcome);
  EXPECT_FALSE(inner.index);
  EXPECT_FALSE(doc.jobRunning());
  EXPECT_EQ(doc.lines()[0], "0 HEAD");
}

// A load on the caller's thread holds the gate from its first step to its end, its question
// included: a load, a build or a writer started meanwhile (from the question's own events) is
// refused.
TEST_F(DocumentLoad, ALoadHoldsTheGateWhileItAsks) {
  struct Asker : EncodingAsker {
    Document* doc = nullptr;
    bool gateTaken = false;
    LoadOutcome nested = LoadOutcome::Loaded;
    bool welcome = true;
    RecordTableBuild build;
    std::optional<TextEncoding> AskEncoding() override {
      gateTaken = doc->jobRunning();
      nested = doc->loadBytes("0 HEAD\n1 CHAR UTF-8\n0 TRLR\n", "n.ged").outcome;
      welcome = doc->setWelcomeText("x");
      build = doc->buildTable();
      return TextEncoding::Windows1252;
    }
  } asker;
  Document doc;
  asker.doc = &doc;
  LoadHooks hooks;
  hooks.asker = &asker;
  ASSERT_EQ(doc.loadBytes("0 HEAD\n1 NOTE caf\xE9\n", "ask.ged", hooks).outcome, LoadOutcome::Loaded);
  EXPECT_TRUE(asker.gateTaken);
  EXPECT_EQ(asker.nested, LoadOutcome::Busy);
  EXPECT_FALSE(asker.welcome);
  EXPECT_FALSE(asker.build.index);
  EXPECT_FALSE(doc.jobRunning());  // given back at the end
  EXPECT_EQ(doc.fileName(), "ask.ged");
}

// The document has one gate, and only the one that took it gives it back: emptying the document
// leaves it taken, so that a job still running keeps out every load and build.
TEST_F(DocumentLoad, EmptyingTheDocumentLeavesItsGateTaken) {
  Document doc;
  ASSERT_TRUE(doc.beginJob());
  doc.clear();
  EXPECT_TRUE(doc.jobRunning());
  EXPECT_FALSE(doc.beginJob());
  EXPECT_EQ(doc.loadBytes("0 HEAD\n0 TRLR\n", "n.ged").outcome, LoadOutcome::Busy);
  EXPECT_FALSE(doc.buildTable().index);
  doc.endJob();
  EXPECT_EQ(doc.loadBytes("0 HEAD\n1 CHAR UTF-8\n0 TRLR\n", "n.ged").outcome, LoadOutcome::Loaded);
}

TEST_F(DocumentLoad, WelcomeTextTakesItsLineEnd) {
  Document doc;
  EXPECT_TRUE(doc.lines().empty());  // before any text: no line, and only the empty person 0
  EXPECT_EQ(doc.persons()->size(), 1u);
  EXPECT_EQ(doc.lineEnd(), "\n");
  doc.setWelcomeText("Drag a file.\r\n\r\nOr open one.");
  EXPECT_EQ(doc.lineEnd(), "\r\n");
  EXPECT_EQ(test::LinesOf(doc.lines()), (std::vector<std::string>{"Drag a file.", "", "Or open one."}));
  EXPECT_FALSE(doc.hasLoadedFile());
  doc.setWelcomeText("No line end");
  EXPECT_EQ(doc.lineEnd(), "\r\n");
  doc.setLineEnd("");
  EXPECT_EQ(doc.lineEnd(), "\r\n");

  RecordTableBuild build = doc.buildTable();
  ASSERT_TRUE(build.index);
  EXPECT_EQ(doc.recordIndex()->rows.size(), 1u);
  EXPECT_EQ(doc.save("/tmp/never-written.ged").outcome, SaveOutcome::NothingToSave);
  EXPECT_FALSE(QFile::exists("/tmp/never-written.ged"));
}

TEST_F(DocumentLoad, GarbageLoadsWithoutHarm) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  Document doc;
  LoadResult result = doc.loadBytes(garbage, "garbage.ged");
  EXPECT_TRUE(result.outcome == LoadOutcome::Loaded || result.outcome == LoadOutcome::EmptyFile);
}

}  // namespace
}  // namespace vnt
