#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "FailureWatch.h"
#include "FileFaults.h"
#include "TestFiles.h"
#include "TestLines.h"
#include "WriterLeftovers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "document/HeaderModel.h"

#include "document/Document.h"
#include "document/FileTypes.h"

namespace vnt {
namespace {

class DocumentSave : public testing::Test {
 protected:
  QTemporaryDir dir;
  std::string path(const std::string& name) { return QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString(); }
  // A document loaded from a file of `text` under `name`.
  void loadText(Document& doc, const std::string& name, const std::string& text) {
    std::ofstream(path(name), std::ios::binary) << text;
    ASSERT_EQ(doc.load(path(name)).outcome, LoadOutcome::Loaded);
  }
};

// Once written, the document is the file as written: its header says UTF-8, so the next save
// asks nothing. No line moves in memory: an existing CHAR line says UTF-8 in place, a missing one
// is written into the file only.
TEST_F(DocumentSave, CharLineIsWrittenAsUtf8AndTheDocumentBecomesTheWrittenFile) {
  struct Case {
    std::string text;
    bool asks;
    std::string written;  // without the byte-order mark
    std::string kept;     // the lines in memory after the save
  };
  const std::vector<Case> cases = {
      {"0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 CHAR x\n0 TRLR\n", true,
       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 CHAR x\n0 TRLR\n", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 CHAR x\n0 TRLR\n"},
      {"0 HEAD\n1 char utf-8\n0 TRLR\n", false, "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n", "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n"},
      {"0 HEAD\n1 SOUR X\n0 @I1@ INDI\n1 CHAR ANSEL\n0 TRLR\n", true,
       "0 HEAD\n1 CHAR UTF-8\n1 SOUR X\n0 @I1@ INDI\n1 CHAR ANSEL\n0 TRLR\n",
       "0 HEAD\n1 SOUR X\n0 @I1@ INDI\n1 CHAR ANSEL\n0 TRLR\n"},
      {"\n\n0 HEAD\n1 SOUR X\n0 TRLR\n", true, "0 HEAD\n1 CHAR UTF-8\n1 SOUR X\n0 TRLR\n", "0 HEAD\n1 SOUR X\n0 TRLR\n"},
      // UTF-8 read by its content without a CHAR line: the file on disk now says what it holds.
      {"0 HEAD\n0 @I1@ INDI\n1 NAME J\u00fcrgen\n0 TRLR\n", true, "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME J\u00fcrgen\n0 TRLR\n",
       "0 HEAD\n0 @I1@ INDI\n1 NAME J\u00fcrgen\n0 TRLR\n"},
      // UTF-8 read against its CHAR line: once written, the file's CHAR line and bytes agree.
      {"0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME J\u00fcrgen\n0 TRLR\n", true,
       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME J\u00fcrgen\n0 TRLR\n",
       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME J\u00fcrgen\n0 TRLR\n"},
  };
  const auto linesOf = [](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      out.push_back(text.substr(start, end - start));
    }
    return out;
  };
  for (const Case& c : cases) {
    Document doc;
    loadText(doc, "in.ged", c.text);
    doc.setChanged(true);
    int asked = 0;
    const std::size_t scansBefore = HeaderScansMade();
    SaveResult result = doc.save(path("out.ged"), [&] { ++asked; return true; });
    ASSERT_EQ(result.outcome, SaveOutcome::Saved) << c.text;
    // An unclosed header runs to the last line: one save reads it once.
    EXPECT_EQ(HeaderScansMade() - scansBefore, 1u) << c.text;
    EXPECT_EQ(asked, c.asks ? 1 : 0) << c.text;
    EXPECT_EQ(test::ReadFileBytes(path("out.ged")), "\xEF\xBB\xBF" + c.written) << c.text;
    EXPECT_EQ(test::LinesOf(doc.lines()), linesOf(c.kept)) << c.text;
    EXPECT_EQ(doc.charLineOnlyInFile(), c.kept != c.written) << c.text;
    Document reloaded;
    ASSERT_EQ(reloaded.load(path("out.ged")).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(test::LinesOf(reloaded.lines()), linesOf(c.written)) << c.text;
    EXPECT_EQ(doc.encodingName(), "UTF-8");
    EXPECT_TRUE(doc.hadUtf8ByteOrderMark());
    EXPECT_FALSE(doc.readAsUtf8AgainstCharValue()) << c.text;
    EXPECT_FALSE(doc.changed());
    EXPECT_EQ(doc.save({}, [&] { ++asked; return true; }).outcome, SaveOutcome::Saved);
    EXPECT_EQ(asked, c.asks ? 1 : 0) << c.text;
    EXPECT_EQ(test::ReadFileBytes(path("out.ged")), "\xEF\xBB\xBF" + c.written) << c.text;
    // Saved under a new name, the document is that file now: Save and Reload never reach in.ged.
    EXPECT_EQ(doc.file(), path("out.ged"));
    EXPECT_EQ(doc.fileName(), "out.ged");
  }
}

TEST_F(DocumentSave, SaveOverTheLoadedFileWithItsLineEndAndOneByteOrderMark) {
  Document doc;
  loadText(doc, "same.ged", "\xEF\xBB\xBF" "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR\r\n");
  doc.setLineEnd("\r\n");
  ASSERT_EQ(doc.save().outcome, SaveOutcome::Saved);
  EXPECT_EQ(test::ReadFileBytes(path("same.ged")), "\xEF\xBB\xBF" "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR\r\n");
  // A U+FEFF typed into the first line is text: it follows the mark, and the load reads it back.
  doc.mutableLines().set(0, "\xEF\xBB\xBF" "0 HEAD");
  ASSERT_EQ(doc.save().outcome, SaveOutcome::Saved);
  EXPECT_EQ(test::ReadFileBytes(path("same.ged")), "\xEF\xBB\xBF\xEF\xBB\xBF" "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR\r\n");
  Document reloaded;
  ASSERT_EQ(reloaded.load(path("same.ged")).outcome, LoadOutcome::Loaded);
  EXPECT_EQ(test::LinesOf(reloaded.lines()), test::LinesOf(doc.lines()));
}

TEST_F(DocumentSave, DeclinedOrFailedSaveWritesNothing) {
  Document doc;
  loadText(doc, "keep.ged", "0 HEAD\n1 CHAR ANSEL\n0 TRLR\n");
  const std::string original = test::ReadFileBytes(path("keep.ged"));
  doc.setChanged(true);

  EXPECT_EQ(doc.save({}, [] { return false; }).outcome, SaveOutcome::Declined);
  EXPECT_EQ(test::ReadFileBytes(path("keep.ged")), original);
  EXPECT_TRUE(doc.changed());

  // A target whose folder is a file cannot be written: reported, the mark stays.
  std::ofstream(path("plain"), std::ios::binary) << "x";
  test::FailureCollector failures;
  SaveResult failed = doc.save(path("plain") + "/out.ged");
  EXPECT_EQ(failures.locations(), std::vector<std::string>{"Window1/Sichern"});
  EXPECT_EQ(failed.outcome, SaveOutcome::Failed);
  EXPECT_FALSE(failed.error.empty());
  EXPECT_TRUE(doc.changed());
  EXPECT_EQ(test::ReadFileBytes(path("keep.ged")), original);
}

// A file-size limit stands for a full disk: both end the write midway or at its last flush.
TEST_F(DocumentSave, AWriteThatFailsKeepsTheFileWholeAndIsReported) {
  enum class Fault { SizeLimit, ReadOnlyFolder, WriteProtectedFile };
  struct Case {
    Fault fault;
    const char* reason;
  };
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (int i = 0; i < 100; ++i) text += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Anna /Muster/\n";
  text += "0 TRLR\n";
  for (const Case& c : {Case{Fault::SizeLimit, "File too large"}, Case{Fault::ReadOnlyFolder, "Permission denied"},
                        Case{Fault::WriteProtectedFile, "Permission denied"}}) {
    QDir(dir.path()).mkdir("f");
    Document doc;
    loadText(doc, "f/doc.ged", text);
    doc.mutableLines().set(2, "0 @I0@ INDI changed");
    doc.setChanged(true);
    SaveResult result;
    test::FailureCollector failures;
    {
      std::optional<test::FileSizeLimit> limit;
      std::optional<test::ReadOnlyFolder> readOnly;
      std::optional<test::WriteProtectedFile> writeProtected;
      const std::string outer = dir.path().toStdString();
      if (c.fault == Fault::SizeLimit) limit.emplace(1000);
      if (c.fault == Fault::ReadOnlyFolder) readOnly.emplace(outer, path("f"));
      if (c.fault == Fault::WriteProtectedFile) writeProtected.emplace(outer, path("f"), path("f/doc.ged"));
      result = doc.save();
    }
    EXPECT_EQ(result.outcome, SaveOutcome::Failed) << c.reason;
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.path, path("f/doc.ged"));
    EXPECT_EQ(failures.locations(), std::vector<std::string>{"Window1/Sichern"}) << c.reason;
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    EXPECT_TRUE(doc.changed());
    EXPECT_EQ(test::ReadFileBytes(path("f/doc.ged")), text);
    EXPECT_EQ(QDir(dir.filePath("f")).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.ged"});
  }
}

// A save killed between naming its temporary and the rename leaves a hidden copy of the document
// beside it; a later save of that file removes it once no live save can own it, and nothing else:
// no file of another name or of another target, no link (nor what it leads to), no folder, no copy
// a live save still holds or has changed of late.
TEST_F(DocumentSave, ASaveRemovesTheTemporariesAKilledSaveOfTheSameFileLeft) {
  const std::string text = test::WriterLeftovers::kText;
  QDir(dir.path()).mkdir("f");
  Document doc;
  loadText(doc, "f/doc.ged", text);
  const std::string folder = path("f") + "/";
  const test::WriterLeftovers leftovers(folder, "doc.ged");
  doc.mutableLines().set(2, "0 TRLR ");
  doc.setChanged(true);
  {
    const test::UnprivilegedUser user(dir.path().toStdString());
    ASSERT_EQ(doc.save().outcome, SaveOutcome::Saved);
  }
  std::vector<std::string> expected = leftovers.kept(), found;
  expected.push_back("doc.ged");
  for (const QString& name : QDir(QString::fromStdString(folder))
                                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
    found.push_back(name.toStdString());
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
  EXPECT_EQ(test::ReadFileBytes(folder + "victim.ged"), text);
  EXPECT_EQ(test::ReadFileBytes(folder + ".varnolt-tmp.doc.ged.000000000000/inside.ged"), text);
  EXPECT_EQ(test::ReadFileBytes(folder + "doc.ged"), "\xEF\xBB\xBF" "0 HEAD\n1 CHAR UTF-8\n0 TRLR \n");
}

TEST_F(DocumentSave, NothingToSaveWithoutALoadedFile) {
  Document doc;
  EXPECT_EQ(doc.save().outcome, SaveOutcome::NothingToSave);
  loadText(doc, "loaded.ged", "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n");
  const std::string original = test::ReadFileBytes(path("loaded.ged"));
  doc.setChanged(true);
  doc.setWelcomeText("Drag a GEDCOM file into this window.\n\nAlternatively ...");  // a language change
  // No file is behind the welcome text: Reload and "save as" find none either.
  EXPECT_EQ(doc.file(), "");
  EXPECT_EQ(doc.fileName(), "");
  EXPECT_FALSE(doc.changed());
  EXPECT_EQ(doc.save().outcome, SaveOutcome::NothingToSave);
  EXPECT_EQ(doc.save(path("elsewhere.ged")).outcome, SaveOutcome::NothingToSave);
  EXPECT_EQ(test::ReadFileBytes(path("loaded.ged")), original);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path("elsewhere.ged"))));
}

TEST_F(DocumentSave, WrittenFileLoadsAgainAsTheSameLines) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string line;  // a line the first load must read so, or "" to skip that check
  };
  std::string zeros;
  for (int i = 0; i < 300; ++i) zeros += std::string("x\0", 2);
  const std::vector<Case> cases = {
      {"sample", test::ReadSample("TGC55C.ged"), ""},
      {"UTF-8 mark with zero bytes and CR LF",
       "\xEF\xBB\xBF" "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME \xE5\xB1\xB1\xE7\x94\xB0 /\xE5\xA4\xAA/\r\n1 NOTE " +
           zeros + "\r\n0 TRLR\r\n",
       "1 NAME \xE5\xB1\xB1\xE7\x94\xB0 /\xE5\xA4\xAA/"},
      {"UTF-8 under an ANSEL line", "0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME J\xC3\xA4ger\n0 TRLR\n",
       "1 NAME J\xC3\xA4ger"},
      {"ANSEL", "0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME J\xE8" "ager\n0 TRLR\n", "1 NAME J\xC3\xA4ger"},
      {"Latin-1 without a CHAR line", "0 HEAD\n1 SOUR X\n0 @I1@ INDI\n1 NAME J\xE4ger\n0 TRLR\n",
       "1 NAME J\xC3\xA4ger"},
      // A U+FEFF that the load reads as text is never written as the mark.
      {"a first line of only U+FEFF", "\n\xEF\xBB\xBF\n0 HEAD\n1 GEDC\n0 @I1@ INDI\n1 NAME A /B/\n0 TRLR\n",
       "\xEF\xBB\xBF"},
      {"U+FEFF after the mark", "\xEF\xBB\xBF\xEF\xBB\xBF" "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n0 TRLR\n",
       "\xEF\xBB\xBF" "0 HEAD"},
  };
  for (const Case& c : cases) {
    Document doc;
    loadText(doc, "in.ged", c.bytes);
    const std::vector<std::string> first = test::LinesOf(doc.lines());
    if (!c.line.empty()) {
      EXPECT_NE(std::find(first.begin(), first.end(), c.line), first.end()) << c.what;
    }
    ASSERT_EQ(doc.save(path("copy.ged")).outcome, SaveOutcome::Saved) << c.what;
    Document again;
    ASSERT_EQ(again.load(path("copy.ged")).outcome, LoadOutcome::Loaded) << c.what;
    // The lines as written (the CHAR line now says UTF-8), after the byte-order mark.
    std::vector<std::string> expected;
    const std::string written = DocumentFileBytes(doc.lines(), "\n").substr(3);
    for (std::size_t start = 0, end; start < written.size(); start = end + 1) {
      end = written.find('\n', start);
      expected.push_back(written.substr(start, end - start));
    }
    EXPECT_EQ(test::LinesOf(again.lines()), expected) << c.what;
    EXPECT_TRUE(test::ReadBackAsInMemory(doc.lines(), doc.charLineOnlyInFile(), again.lines())) << c.what;
    EXPECT_EQ(again.encodingName(), "UTF-8") << c.what;
  }
}

TEST(FileTypes, SetsMembersAndFilters) {
  InitFileTypes();
  EXPECT_EQ(FileTypesAll().All(), "special/any");
  EXPECT_EQ(FileTypesBilder().All(), "image/jpeg;image/png;special/any;image/tif");
  EXPECT_EQ(&FileTypesAll(), &FileTypesAll());
  EXPECT_EQ(FileTypesTextimport().member("Textdateien").extensions, ".TXT");
  EXPECT_EQ(FileTypesTextimport().member("Any").macType, "???");
  EXPECT_EQ(FileTypesCSV().member("CSV").macCreator, "prvw");
  EXPECT_EQ(FileTypesAny().member("text").dialogFilter(), "text (*.txt)");
  EXPECT_EQ(FileTypesAll().dialogFilters(), "special/any (*)");
  EXPECT_THROW(FileTypesAll().member("Jpeg"), std::out_of_range);
  // Any file can be dropped or chosen; the loader decides on the extension.
  EXPECT_TRUE(FileTypesAll().accepts("family.GED"));
  EXPECT_TRUE(FileTypesAll().accepts("notes.txt"));
  EXPECT_FALSE(FileTypesCSV().accepts("notes.txt"));
  EXPECT_EQ(RegisteredFileTypes().size(), 11u);
}

}  // namespace
}  // namespace vnt
