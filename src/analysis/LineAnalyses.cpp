#include "analysis/LineAnalyses.h"

#include <array>

#include "core/Codepages.h"
#include "core/TextOps.h"

namespace vnt {

namespace {

// Tag lists. Each is matched by whole entries, letter case ignored: a piece of a tag is no tag.
constexpr std::string_view kRecordTypeTags[] = {"FAM", "INDI", "OBJE", "NOTE", "REPO", "SOUR", "SUBM", "_LOC"};
constexpr std::string_view kFreeTextTags[] = {"NOTE", "CONT", "CONC", "AGNC", "AUTH", "CAUSE", "COPR",
                                              "CORP", "EDUC", "EMAI", "EMAIL", "EVEN", "FACT", "FAX",
                                              "FILE", "NAME", "NATI", "NICK", "OCCU", "PHONE", "PLAC",
                                              "ROLE", "TEXT", "TITL", "WILL"};
constexpr std::string_view kAddendumTags[] = {"_GODP", "_UID",  "_WITN", "_SCHEMA",     "_LOC", "_POST",
                                              "_GOVTYPE", "_GOV", "_MAIDENHEAD", "_DMGD", "_AIDN", "_NAME",
                                              "_ASSO", "_PRIM", "_RUFNAME",    "_STAT", "_ADDENDUM"};
constexpr std::string_view kTagsWithoutValue[] = {
    "HEAD", "CHAN", "MAP",  "CONT", "DEAT", "GEDC", "PLAC", "DATA", "HUSB", "WIFE", "ANUL", "CENS", "DIV",
    "DIVF", "ENGA", "MARB", "MARC", "MARR", "MARL", "MARS", "RESI", "EVEN", "BIRT", "CHR",  "BURI", "CREM",
    "ADOP", "BAPM", "BARM", "BASM", "BLES", "CHRA", "CONF", "FCOM", "ORDN", "NATU", "EMIG", "IMMI", "PROB",
    "WILL", "GRAD", "RETI", "BAPL", "CONL", "ENDL", "SLGC", "SLGS", "OBJE", "NOTE", "REPO", "TRLR",
    "BLOB"};  // the data of a BLOB follows in CONT lines

bool BeginsAndEndsWithAt(std::string_view text) {
  return !text.empty() && text.front() == '@' && text.back() == '@';
}

bool BeginsWithAtHash(std::string_view text) { return text.size() >= 2 && text[0] == '@' && text[1] == '#'; }

// The first character after white space, or 0 for a blank line.
char FirstCharacter(std::string_view line) {
  const std::string_view trimmed = TrimLeft(line);
  return trimmed.empty() ? '\0' : trimmed.front();
}

// Length in characters (code points) of UTF-8 text.
std::size_t CodePoints(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

bool HasByteAbove127(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// The form of a cross-reference identifier or pointer: "@#" at its start (524), or "!" or ":"
// between its "@" signs (525); `identifier`: a record's identifier, which must stand between "@"
// signs (523).
void FormTest(const CheckContext& ctx, std::string_view area, int index, std::string_view text, bool identifier) {
  if (BeginsWithAtHash(text) && text.back() == '@') {
    ctx.error(area, index, 524);
  } else if (BeginsAndEndsWithAt(text)) {
    if (text.find_first_of("!:") != std::string_view::npos) ctx.error(area, index, 525);
  } else if (identifier) {
    ctx.error(area, index, 523);
  }
}

// Whether every "@" of `text` stands in a pair "@@" (pairs counted from the left, not overlapping).
bool AtSignsDoubled(std::string_view text) {
  std::size_t signs = 0, pairs = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '@') continue;
    ++signs;
    if (k + 1 < text.size() && text[k + 1] == '@') {
      ++signs;
      ++pairs;
      ++k;
    }
  }
  return signs == 2 * pairs;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Line helpers

namespace {

// Position of the first " word " (letter case ignored) in `text` from `from` on; npos when none.
std::size_t FindBlankWord(std::string_view text, std::string_view word, std::size_t from) {
  const std::size_t size = word.size() + 2;
  if (text.size() < size) return std::string_view::npos;
  for (std::size_t k = from; k + size <= text.size(); ++k) {
    if (text[k] == ' ' && text[k + size - 1] == ' ' && IEquals(text.substr(k + 1, word.size()), word)) return k;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view ValueForWord(std::string_view line, std::string_view word) {
  const std::size_t at = FindBlankWord(line, word, 0);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = line.substr(at + word.size() + 2);
  const std::size_t end = FindBlankWord(rest, word, 0);
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

std::string_view CollapsedField2(std::string_view line) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return {};
  std::size_t start = first + 1;
  if (start < line.size() && line[start] == ' ') {
    ++start;  // two blanks make one
    if (start < line.size() && line[start] == ' ') return {};  // three or more leave two: an empty field
  }
  const std::size_t end = line.find(' ', start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string RecordArea(const CheckContext& ctx, std::string_view idField, std::string_view recordTag) {
  if (IEquals(idField, "HEAD") || IEquals(recordTag, "HEAD")) return std::string(ctx.text(473));
  struct Row {
    std::string_view tag;
    int text;
  };
  static constexpr std::array<Row, 9> kRows = {{{"FAM", 374}, {"INDI", 373}, {"OBJE", 372}, {"NOTE", 366},
                                                 {"SOUR", 370}, {"SUBM", 367}, {"REPO", 371}, {"SUBN", 369},
                                                 {"_LOC", 368}}};
  int text = 496;
  for (const Row& row : kRows)
    if (IEquals(recordTag, row.tag)) text = row.text;
  std::string area(ctx.text(text));
  area += idField;
  return area;
}

// ---------------------------------------------------------------------------------------------
// Characters and "@" signs

void AnalyseAtSigns(const CheckContext& ctx, ProgressSlot& slot) {
  const std::int64_t last = ctx.lineCount() - 1;
  PassFrame frame(ctx, slot, last);
  const std::string levelArea(ctx.text(357));
  const std::string generalArea(ctx.text(546));
  const std::string atArea(ctx.text(355));
  std::int64_t previousLevel = 0;
  for (std::int64_t i = 0; i <= last; ++i) {
    if (!frame.head(i)) break;
    const int index = static_cast<int>(i);
    const std::string_view line = ctx.line(index);

    const int level = LevelOf(line);
    if (level > previousLevel + 1) ctx.error(levelArea, index, 358);
    previousLevel = level;

    bool control = false, tab = false, at = false;
    for (char ch : line) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == '@') at = true;
      else if (c == '\t') tab = true;
      else if (c < 0x20 && c != '\n' && c != '\r') control = true;
    }
    if (control) ctx.error(generalArea, index, 601);
    if (tab) ctx.error(generalArea, index, 602);
    if (!at) continue;

    if (Val(TrimText(line)) > 0) {
      // A line below a record: its pointer and the "@" signs of its free text.
      if (CountFields(line, " ") <= 2) continue;
      const std::string_view tag = NthField(line, " ", 2);
      const std::string_view value = NthField(line, " ", 3);
      if (IsOneOf(tag, kRecordTypeTags)) FormTest(ctx, atArea, index, value, false);
      if (IsOneOf(tag, kFreeTextTags)) {
        std::string_view text = ValueForWord(line, tag);
        // A note pointer is no user data.
        if (IEquals(tag, "NOTE") && BeginsAndEndsWithAt(text))
          text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view{};
        if (!AtSignsDoubled(text)) ctx.error(atArea, index, 356);
      }
    } else {
      // A record line: its identifier.
      if (IsOneOf(NthField(line, " ", 3), kRecordTypeTags))
        FormTest(ctx, atArea, index, NthField(line, " ", 2), true);
    }
  }
  frame.end();
}

// ---------------------------------------------------------------------------------------------
// Declared encoding

void AnalyseEncoding(const CheckContext& ctx, ProgressSlot& slot, const BadByteMarks& marks,
                     bool utf8AgainstCharValue) {
  const std::int64_t last = ctx.lineCount() - 1;
  PassFrame frame(ctx, slot, last);
  std::string area;
  for (std::int64_t i = 0; i <= last; ++i) {
    if (!frame.head(i)) break;
    const int index = static_cast<int>(i);
    const std::string_view line = ctx.line(index);
    if (FirstCharacter(line) == '0') {
      const std::string_view idField = CollapsedField2(line);
      area = RecordArea(ctx, idField, ValueForWord(line, idField));
    }
    // The load turned the file's bytes into UTF-8 and marked the bytes that were not valid in the
    // declared encoding; a line that did not come from such a load is tested as it stands. A
    // file read as UTF-8 against its CHAR value holds multi-byte sequences where the header
    // promises none: each of those lines is one that other programs read wrongly.
    if (marks.marks(line) || (HasByteAbove127(line) && (utf8AgainstCharValue || !IsWellFormedUtf8(line))))
      ctx.error(area, index, 510);
  }
  frame.end();
}

// ---------------------------------------------------------------------------------------------
// User-defined tags

void AnalyseIndividualTags(const CheckContext& ctx, ProgressSlot& slot) {
  const std::int64_t last = ctx.lineCount() - 1;
  PassFrame frame(ctx, slot, last);
  const std::string area(ctx.text(288));
  for (std::int64_t i = 0; i <= last; ++i) {
    if (!frame.head(i)) break;
    const int index = static_cast<int>(i);
    const std::string_view line = ctx.line(index);
    const std::string_view tag = NthField(line, " ", 2);
    if (tag.empty() || tag.front() != '_') continue;
    const bool addendumTag = ctx.addendum() > 0 && IsOneOf(tag, kAddendumTags);
    if (!addendumTag) {
      ctx.quote(area, FindingCategory::Note, index, line);
    } else if (IEquals(tag, "_UID")) {
      const std::string_view trimmed = TrimText(line);
      if (trimmed.substr(0, trimmed.find(' ')) != "1") ctx.error("_UID", index, 584);
    }
  }
  frame.end();
}

// ---------------------------------------------------------------------------------------------
// Long lines and tags without data

void AnalyseNoData(const CheckContext& ctx, ProgressSlot& slot) {
  const std::int64_t last = ctx.lineCount() - 1;
  PassFrame frame(ctx, slot, last);
  std::string area;
  bool inSchema = false;  // below a "_SCHEMA" line without value
  for (std::int64_t i = 0; i <= last; ++i) {
    if (!frame.head(i)) break;
    const int index = static_cast<int>(i);
    const std::string_view line = ctx.line(index);

    if (line.size() > 255 && CodePoints(line) > 255) ctx.error(area, index, 574);

    // The tag field, and the rest: what follows the tag field's first occurrence and one character.
    const std::string_view tag = CollapsedField2(line);
    std::string_view rest = line;
    if (!tag.empty()) {
      const std::size_t at = IFind(line, tag);
      std::size_t from = at + tag.size();
      if (from < line.size()) from += Utf8Length(static_cast<unsigned char>(line[from]));
      rest = from < line.size() ? line.substr(from) : std::string_view{};
    }
    const char first = FirstCharacter(line);
    if (first == '0') area = RecordArea(ctx, tag, rest);
    if (!rest.empty()) continue;

    if (inSchema) {
      if (first == '1') inSchema = false;
    } else if (IsOneOf(tag, kTagsWithoutValue)) {
      const int nextLevel = i < last ? ctx.levelAt(index + 1) : 0;
      if (nextLevel <= LevelOf(line) && !IEquals(tag, "CONT") && !IEquals(tag, "TRLR"))
        ctx.findingWithSuffix(area, FindingCategory::Error, index, 511, tag, " (Grammar Rules; Page 10)");
    } else if (tag.empty() || tag.front() != '_') {
      ctx.error(area, index, 517, tag);
    }
    if (IEquals(tag, "_SCHEMA")) inSchema = true;
  }
  frame.end();
}

// ---------------------------------------------------------------------------------------------
// The header's source and submitter

namespace {

// Searches the first record, from line `from` on, for a line holding `text` (letter case
// ignored); the search ends at the first line of level 0 after line 0, or when `head` says so.
template <class Head>
bool FirstRecordHolds(const CheckContext& ctx, int from, std::string_view text, Head&& head) {
  for (int i = from; i < ctx.lineCount(); ++i) {
    if (!head(i)) return false;
    const std::string_view line = ctx.line(i);
    if (i > 0 && LevelOf(line) == 0) return false;
    if (IContains(line, text)) return true;
  }
  return false;
}

}  // namespace

void AnalyseHeaderSource(const CheckContext& ctx, ProgressSlot& slot, std::int64_t sourRecords) {
  if (ctx.lineCount() > 0) {
    const bool found = FirstRecordHolds(ctx, 0, "1 SOUR", [&](int) { return !ctx.stopRequested(); });
    if (!found) ctx.note(ctx.text(320), -1, 322);
  }
  // The progress runs over the SOUR records, as the row has always shown it.
  PassFrame frame(ctx, slot, sourRecords);
  for (std::int64_t k = 0; k <= sourRecords; ++k)
    if (!frame.head(k)) break;
  frame.end();
}

void AnalyseHeaderSubmitter(const CheckContext& ctx, ProgressSlot& slot) {
  if (ctx.lineCount() == 0) return;
  PassFrame frame(ctx, slot, ctx.lineCount() - 1);
  const bool found = FirstRecordHolds(ctx, 1, "1 SUBM", [&](int i) { return frame.head(i); });
  frame.end();
  if (!found) ctx.error(ctx.text(323), -1, 325);
}

}  // namespace vnt
