/*
 * Checks the rewriting of GEDCOM lines at three levels: single lines, a whole document, and what
 * the analysis reports afterwards. The line tests feed a LineTable to AnonymisedCopy and compare
 * the table and change count it returns. The document tests hand that result on through
 * TakeAnonymised, then look at the file binding and at saved bytes. The last test analyses each
 * sample before and after the rewrite and compares the two sets of findings by line, which works
 * only because a rewrite keeps the number and order of lines.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

#include "TestFiles.h"
#include "TestLines.h"
#include "analysis/AnalysisTestSupport.h"
#include "analysis/AnalysisRun.h"
#include "analysis/StartAnalysis.h"
#include "document/Document.h"
#include "tools/Anonymiser.h"

using namespace vnt;
using namespace vnt::tools;

namespace {

// Expected in place of a note's own text, whether the NOTE line had a value or not; a value that
// is a pointer, such as @N12@, stays. The wording must match what AnonymisedCopy writes, character
// for character.
const std::string kLorem = "Lorem ipsum dolor sit amet, consetetur sadipscing.";
// Expected on every CONT or CONC line directly below a rewritten line, whatever it held. It serves
// occupations too: "2 CONC and miller" under OCCU becomes "2 CONC " and this text. A line two
// levels down, like "3 CONT deeper" under a level 1 note, is left as it is.
const std::string kElitr = "elitr, sed diam nonumy eirmod tempor invidunt ut labore et";

// Takes a pointer to member so that a table row can name its one flag. This relies on a default
// AnonymiseOptions having every flag off, which FirstLineAndUnselectedDataStay confirms.
AnonymiseOptions Only(bool AnonymiseOptions::*option) {
  AnonymiseOptions options;
  options.*option = true;
  return options;
}

// The limit itself is kept: with 1920, "12 MAR 1920" stays and "AFT 1921" is replaced. With a
// limit set, a date without a readable year stays, whereas Only(&AnonymiseOptions::dates) sets no
// limit and replaces even an empty DATE. Year 0 is a real limit, not the absence of one.
AnonymiseOptions DatesAfter(int year) {
  AnonymiseOptions options;
  options.dates = true;
  options.afterYear = year;
  return options;
}

struct Case {
  const char* name;
  AnonymiseOptions options;
  std::vector<std::string> in;   // after a first line "0 HEAD"
  // One expected line for each input line, in the same order and without the HEAD line.
  std::vector<std::string> out;
};

std::vector<std::string> Rewritten(const AnonymiseOptions& options, const std::vector<std::string>& in) {
  LineTable lines;
  // The table's first line is never rewritten, so without this one the first line of each case
  // would be exempt from the rule under test.
  lines.append("0 HEAD");
  for (const std::string& line : in) lines.append(line);
  // No stop token is passed, so the result is used without a check. The temporary lives to the end
  // of this statement, long enough for LinesOf to copy its lines into strings.
  std::vector<std::string> out = test::LinesOf(AnonymisedCopy(lines, options)->lines);
  out.erase(out.begin());
  return out;
}

// The window's steps without their job: the table made over the document's lines, then taken.
std::size_t AnonymiseDocument(Document& document, const AnonymiseOptions& options) {
  std::optional<Anonymised> made = AnonymisedCopy(document.lines(), options);
  // Read before the result is moved into the document, so that the count does not depend on what
  // the move leaves behind.
  const std::size_t changed = made->changed;
  TakeAnonymised(document, std::move(*made));
  return changed;
}

}  // namespace

TEST(Anonymiser, RulesByOption) {
  AnonymiseOptions names;
  names.givenNames = names.surnames = true;
  // A few rows show the less obvious rules. A NAME without slashes gains a surname part: "John
  // Smith" becomes "John Smith/Doe/" under surnames and "Jacky//" under given names. A DATE whose
  // parent is EVEN becomes a period, "FROM 28 JUL 1914". The parent is the nearest earlier line of
  // a lower level, so "2 DATE 1" after "3 CONT y" and "2 NOTE x" still belongs to "1 EVEN". FILE
  // changes only below an OBJE, not in the header or under SOUR.
  const std::vector<Case> cases = {
      {"given names", Only(&AnonymiseOptions::givenNames),
       {"0 @I1@ INDI", "1 NAME John /Smith/ Jr.", "2 NPFX Dr.", "2 GIVN John", "2 NICK Jo", "2 SPFX van",
        "2 SURN Smith", "2 NSFX Jr.", "2 _RUFNAME Johnny", "1 NAME John Smith", "1 NAME", "1 name x /y/",
        "1 NAME a /b/ 1 NAME c /d/"},
       {"0 @I1@ INDI", "1 NAME Jacky/Smith/", "2 NPFX prefix.", "2 GIVN Jacky", "2 NICK Jacky", "2 SPFX prefix.",
        "2 SURN Smith", "2 NSFX suffix.", "2 _RUFNAME Jay", "1 NAME Jacky//", "1 NAME Jacky//", "1 NAME Jacky/y/",
        "1 NAME Jacky/b/"}},
      {"surnames", Only(&AnonymiseOptions::surnames),
       {"1 NAME John /Smith/", "2 SURN Smith", "2 GIVN John", "1 NAME John Smith", "1 NAME", "1 NAME /Smith/ John",
        "2 NAME Repository"},
       {"1 NAME John /Doe/", "2 SURN Doe.", "2 GIVN John", "1 NAME John Smith/Doe/", "1 NAME /Doe/", "1 NAME /Doe/",
        "2 NAME Repository/Doe/"}},
      {"both name passes", names, {"1 NAME John /Smith/"}, {"1 NAME Jacky/Doe/"}},
      {"all dates, EVEN parent found over deeper lines", Only(&AnonymiseOptions::dates),
       {"1 BIRT", "2 DATE ABT 1850", "1 CHAN", "2 DATE", "1 DATA", "2 EVEN BIRT", "3 DATE FROM 1900 TO 1950",
        "2 DATE 1900", "1 EVEN", "2 NOTE x", "3 CONT y", "2 DATE 1", "11 even", "12 DATE 2", "0 DATE 3"},
       {"1 BIRT", "2 DATE 28 JUL 1914", "1 CHAN", "2 DATE 28 JUL 1914", "1 DATA", "2 EVEN BIRT",
        "3 DATE FROM 28 JUL 1914", "2 DATE 28 JUL 1914", "1 EVEN", "2 NOTE x", "3 CONT y",
        "2 DATE FROM 28 JUL 1914", "11 even", "12 DATE FROM 28 JUL 1914", "0 DATE 28 JUL 1914"}},
      {"dates after 1920", DatesAfter(1920),
       {"2 DATE ABT 1850", "2 DATE 12 MAR 1920", "2 DATE 1920/21", "2 DATE 44 B.C.", "2 DATE 500 BC",
        "2 DATE ABT", "2 DATE", "2 DATE AFT 1921", "2 DATE BET 1915 AND 1925", "2 DATE @#DJULIAN@ 1925",
        "2 DATE 12345", "2 DATE 1930)"},
       {"2 DATE ABT 1850", "2 DATE 12 MAR 1920", "2 DATE 1920/21", "2 DATE 44 B.C.", "2 DATE 500 BC",
        "2 DATE ABT", "2 DATE", "2 DATE 28 JUL 1914", "2 DATE 28 JUL 1914", "2 DATE 28 JUL 1914",
        "2 DATE 28 JUL 1914", "2 DATE 28 JUL 1914"}},
      {"dates after year 0", DatesAfter(0),
       {"2 DATE ABT 1850", "2 DATE 0", "2 DATE ABT"},
       {"2 DATE 28 JUL 1914", "2 DATE 0", "2 DATE ABT"}},
      {"notes with continuation lines", Only(&AnonymiseOptions::notes),
       {"1 NOTE text", "2 CONT a", "2 CONC b", "2 CONT c", "2 SOUR @S1@", "1 NOTE @N12@", "1 note x", "3 CONT deeper",
        "1 NOTE", "0 @N12@ NOTE secret", "1 CONC more", "1 CONT again", "0 @N13@ NOTE", "0 @N14@ NOTE @N12@",
        "0 @I1@ INDI", "1 NOTE last", "2 CONT at the end"},
       {"1 NOTE " + kLorem, "2 CONT " + kElitr, "2 CONC " + kElitr, "2 CONT " + kElitr, "2 SOUR @S1@",
        "1 NOTE @N12@", "1 NOTE " + kLorem, "3 CONT deeper", "1 NOTE " + kLorem, "0 @N12@ NOTE " + kLorem,
        "1 CONC " + kElitr, "1 CONT " + kElitr, "0 @N13@ NOTE " + kLorem, "0 @N14@ NOTE @N12@", "0 @I1@ INDI",
        "1 NOTE " + kLorem, "2 CONT " + kElitr}},
      {"occupation", Only(&AnonymiseOptions::occupation),
       {"1 OCCU Farmer", "2 CONC and miller", "2 DATE 1900", "1 OCCU"},
       {"1 OCCU occupation.", "2 CONC " + kElitr, "2 DATE 1900", "1 OCCU occupation."}},
      {"multimedia file names", Only(&AnonymiseOptions::files),
       {"1 FILE name.ged", "0 @M1@ OBJE", "1 FILE x.jpg", "0 @I1@ INDI", "1 OBJE", "2 FILE y.jpg", "1 SOUR @S1@",
        "2 FILE z.jpg"},
       {"1 FILE name.ged", "0 @M1@ OBJE", "1 FILE picture.jpg", "0 @I1@ INDI", "1 OBJE", "2 FILE picture.jpg",
        "1 SOUR @S1@", "2 FILE z.jpg"}},
      {"contacts", Only(&AnonymiseOptions::contacts),
       {"1 EMAIL a@b.de", "1 PHON 0815", "1 FAX", "1 WWW www.b.de", "1 ADDR street"},
       {"1 EMAIL user@@example.com", "1 PHON +49 123 456789", "1 FAX +49 123 456789",
        "1 WWW https://www.example.com", "1 ADDR street"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rewritten(c.options, c.in), c.out) << c.name;
}

TEST(Anonymiser, FirstLineAndUnselectedDataStay) {
  AnonymiseOptions all;
  all.givenNames = all.surnames = all.dates = all.notes = all.occupation = all.files = all.contacts = true;
  // Both lines hold the same text, so only the position can explain why the second changes and the
  // first does not.
  const std::optional<Anonymised> made = AnonymisedCopy(test::Lines({"1 NAME John /Smith/", "1 NAME John /Smith/"}), all);
  EXPECT_EQ(made->changed, 2u);  // one line, rewritten by both name passes
  EXPECT_EQ(test::LinesOf(made->lines), (std::vector<std::string>{"1 NAME John /Smith/", "1 NAME Jacky/Doe/"}));

  const std::vector<std::string> file = {"1 NAME John /Smith/", "2 DATE 1990", "1 NOTE x", "1 EMAIL a@b"};
  EXPECT_EQ(Rewritten(AnonymiseOptions{}, file), file);
  // With every option on, a table that holds just the exempt first line still counts no change,
  // and neither does an empty one.
  EXPECT_EQ(AnonymisedCopy(test::Lines({"1 NAME John /Smith/"}), all)->changed, 0u);
  EXPECT_EQ(AnonymisedCopy(LineTable(), all)->changed, 0u);
}

// The table is made apart from the lines it reads, which a worker shares with the document: they
// stay as they were, and what is made holds every line in one buffer of its own, so that letting
// it go later costs what it costs after a load. Nothing changed gives the lines themselves. A
// stop gives nothing.
TEST(Anonymiser, TheTableIsMadeApartFromTheLinesItReadsAndAStopGivesNothing) {
  AnonymiseOptions options;
  options.surnames = options.occupation = true;
  // Empty lines too, at the end as well: the new table splits its one buffer into the same lines.
  const std::vector<std::string> original = {"0 HEAD", "", "0 @I1@ INDI", "1 NAME John /Smith/", "1 OCCU Baker", ""};
  const LineTable lines = test::Lines({"0 HEAD", "", "0 @I1@ INDI", "1 NAME John /Smith/", "1 OCCU Baker", ""});
  // A copy of a LineTable shares its data, as sharesDataWith confirms below; a rewrite in place
  // would therefore show in both tables.
  const LineTable snapshot = lines;
  const std::optional<Anonymised> made = AnonymisedCopy(snapshot, options);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->changed, 2u);
  EXPECT_EQ(test::LinesOf(made->lines),
            (std::vector<std::string>{"0 HEAD", "", "0 @I1@ INDI", "1 NAME John /Doe/", "1 OCCU occupation.", ""}));
  EXPECT_EQ(made->lines.linesHeldApart(), 0u);
  EXPECT_EQ(test::LinesOf(lines), original);
  EXPECT_TRUE(snapshot.sharesDataWith(lines));

  // The NAME and OCCU lines match their rules again but already hold the replacement text. The
  // count is of lines whose text differs, not of lines a rule applies to.
  const std::optional<Anonymised> again = AnonymisedCopy(made->lines, options);  // already anonymised
  EXPECT_EQ(again->changed, 0u);
  EXPECT_TRUE(again->lines.sharesDataWith(made->lines));

  std::stop_source stopped;
  // Requested before the call, so the outcome does not depend on how fast the table is made.
  stopped.request_stop();
  EXPECT_FALSE(AnonymisedCopy(snapshot, options, stopped.get_token()));
}

// The year is the number at the end of the value, after trailing blanks and a closing bracket are
// passed over. Only the last four digits count, so "12345" gives 2345, and "1920/21" gives 21,
// which is why that date stays under a limit of 1920. A value ending in letters, such as "500 bc",
// has no year.
TEST(Anonymiser, TrailingYear) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"FROM 1900 TO 1930", 1930}, {"1920/21", 21},      {"12345", 2345},   {" 1930) ", 1930},
      {"44 B.C.", std::nullopt},   {"500 bc", std::nullopt}, {"ABT", std::nullopt}, {"", std::nullopt},
      {"0", 0},
  };
  for (const auto& [value, year] : cases) EXPECT_EQ(TrailingYear(value), year) << value;
}

// The anonymised document must never be written over the user's file by a plain save or be
// replaced by a reload: it is marked changed and no longer bound to the file.
TEST(Anonymiser, DocumentIsChangedAndDetachedFromItsFile) {
  QTemporaryDir dir;
  const std::string original = QDir(dir.path()).filePath("family.ged").toStdString();
  const std::string copy = QDir(dir.path()).filePath("anonymous.ged").toStdString();
  const std::string text = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME John /Smith/\n0 TRLR\n";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before load reads it.
  std::ofstream(original, std::ios::binary) << text;
  Document doc;
  ASSERT_EQ(doc.load(original).outcome, LoadOutcome::Loaded);

  AnonymiseOptions options;
  options.contacts = true;  // nothing to rewrite: the document stays bound and unchanged
  EXPECT_EQ(AnonymiseDocument(doc, options), 0u);
  EXPECT_EQ(doc.file(), original);
  EXPECT_FALSE(doc.changed());

  options.surnames = true;
  EXPECT_EQ(AnonymiseDocument(doc, options), 1u);
  EXPECT_TRUE(doc.changed());
  EXPECT_TRUE(doc.file().empty());
  EXPECT_TRUE(doc.hasLoadedFile());
  // The name outlives the binding: file() is empty, yet fileName() still gives the loaded file's
  // name.
  EXPECT_EQ(doc.fileName(), "family.ged");
  // Without a path of its own the document has nowhere to go, so a plain save writes nothing; the
  // byte comparison that follows proves the original untouched.
  EXPECT_EQ(doc.save().outcome, SaveOutcome::NothingToSave);
  EXPECT_EQ(test::ReadFileBytes(original), text);
  ASSERT_EQ(doc.save(copy).outcome, SaveOutcome::Saved);
  // The saved copy starts with a UTF-8 byte-order mark that the source text lacked. The literal is
  // split after it because a hex escape takes in every hex digit that follows, so "\xBF0" would be
  // read as one escape.
  EXPECT_EQ(test::ReadFileBytes(copy), "\xEF\xBB\xBF" "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME John /Doe/\n0 TRLR\n");
}

// An anonymised file must not read worse than the original: no analysis pass may find anything on
// a line where it found nothing of that kind before. Findings are compared by their text number,
// category and line; the lines keep their numbers, so the same finding stays on the same line.
namespace {

using FindingKey = std::tuple<int, int, int>;  // text number, category, line

// Analyses the document under GEDCOM 5.5.1 or 5.5 and returns its findings as keys. The set merges
// repeats, so the same kind of finding twice on one line counts once. If no run can be made, the
// set is empty.
std::set<FindingKey> FindingsOf(const Document& doc, bool by551) {
  test::German();
  StartRequest request;
  request.input = InputFrom(doc);
  request.choice = {by551, 0};
  // The findings are read straight after Start, so the run must be complete when Start returns.
  request.options.synchronous = true;
  request.showNotice = [](const std::string&) {};
  const std::shared_ptr<AnalysisRun> run = MakeAnalysisRun(std::move(request));
  std::set<FindingKey> keys;
  if (!run) return keys;
  run->Start();
  for (const FindingRecord& record : run->findings.records(0)) {
    if (record.form == MessageForm::Closing) continue;  // the count of errors
    // A finding that quotes the line has no text number: one kind of its own (-1).
    const int kind = record.form == MessageForm::Data ? -1 : record.textNo;
    keys.insert({kind, static_cast<int>(record.category), record.line});
  }
  return keys;
}

}  // namespace

// Compares in one direction: a finding that disappears through the rewrite is fine, a new one
// fails. Nine sources, two option sets and two GEDCOM versions make 36 comparisons.
TEST(Anonymiser, AnonymisedSamplesGainNoFinding) {
  AnonymiseOptions all;
  all.givenNames = all.surnames = all.dates = all.notes = all.occupation = all.files = all.contacts = true;
  AnonymiseOptions after = all;
  after.afterYear = 1920;
  // Contact values as GEDCOM writes them, "@" doubled, beside the samples.
  const std::string contacts =
      "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n1 SUBM @U1@\n"
      "0 @U1@ SUBM\n1 NAME Anna /Muster/\n1 ADDR Street 1\n1 PHON 0815\n1 EMAIL a@@b.org\n1 FAX 0816\n"
      "1 WWW www.b.org\n0 @I1@ INDI\n1 NAME Anna /Muster/\n1 EMAIL anna@@b.org\n0 TRLR\n";
  struct Source {
    std::string name;
    std::string bytes;
  };
  std::vector<Source> sources = {{"contacts.ged", contacts}};
  for (const char* sample : {"555SAMPLE.GED", "555SAMPLE16BE.GED", "555SAMPLE16LE.GED", "TGC55C.ged", "TGC55CLF.ged",
                             "allged.ged", "pres2020.ged", "royal92.ged"})
    sources.push_back({sample, test::ReadSample(sample)});
  for (const Source& source : sources) {
    // An empty sample would have no findings before or after and so prove nothing.
    ASSERT_FALSE(source.bytes.empty()) << source.name;
    for (const AnonymiseOptions& options : {all, after}) {
      Document original;
      ASSERT_EQ(original.loadBytes(source.bytes, source.name).outcome, LoadOutcome::Loaded) << source.name;
      Document anonymised;
      // Loaded from the same bytes as the original, so that line numbers in both sets of findings
      // refer to the same lines.
      ASSERT_EQ(anonymised.loadBytes(source.bytes, source.name).outcome, LoadOutcome::Loaded);
      AnonymiseDocument(anonymised, options);
      anonymised.buildTable();
      for (const bool by551 : {false, true}) {
        const std::set<FindingKey> before = FindingsOf(original, by551);
        const std::set<FindingKey> now = FindingsOf(anonymised, by551);
        for (const FindingKey& key : now) {
          if (before.contains(key)) continue;
          const auto line = static_cast<std::size_t>(std::get<2>(key));
          ADD_FAILURE() << source.name << (options.afterYear ? " (dates after 1920)" : "") << (by551 ? " 5.5.1" : " 5.5")
                        << ": new finding " << std::get<0>(key) << " at line " << line << ": "
                        << (line >= 1 && line <= anonymised.lines().size() ? std::string(anonymised.lines()[line - 1]) : "");
        }
      }
    }
  }
}
