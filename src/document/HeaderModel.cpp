#include "document/HeaderModel.h"

#include <algorithm>
#include <atomic>

#include "core/TextOps.h"
#include "document/GedcomLine.h"

namespace vnt {

namespace {

constexpr std::size_t kMaxScannedLine = 4096;  // a header line is far shorter

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// In front of a line, every white space the load drops (a form feed too), so that a scan of the
// raw bytes reads the line as the loaded document holds it.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What the walk reads of one raw line: the line with the white space in front of it (which the
// load drops, so the walk skips it as well), cut kMaxScannedLine bytes after that white space, so
// that the cut never takes the place of a field the load reads. Zero bytes (UTF-16 text read byte
// by byte) are dropped first, into `withoutZeros`.
std::string_view ScannedLine(std::string_view line, std::string& withoutZeros) {
  if (line.find('\0') == std::string_view::npos) {
    std::size_t lead = 0;
    while (lead < line.size() && IsWhite(line[lead])) ++lead;
    return line.substr(0, lead + kMaxScannedLine);
  }
  withoutZeros.clear();
  std::size_t kept = 0;  // bytes kept after the white space in front
  for (const char c : line) {
    if (c == '\0') continue;
    if (kept == 0 && IsWhite(c)) {
      withoutZeros.push_back(c);
      continue;
    }
    withoutZeros.push_back(c);
    if (++kept == kMaxScannedLine) break;
  }
  return withoutZeros;
}

// The next blank-separated field of `s`, removed from it with the blanks in front of it.
std::string_view TakeField(std::string_view& s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  // Two byte searches rather than a loop: a line without blanks is one long field.
  const std::size_t end = std::min({s.find(' '), s.find('\t'), s.size()});
  const std::string_view field = s.substr(0, end);
  s.remove_prefix(end);
  return field;
}

// The rows of the CHAR value table in the order they are tried: the first key that the value
// contains decides. Keys are upper case, without blanks, hyphens and underscores, like the value
// they are compared with; a longer key stands before a shorter one it contains.
struct CharName {
  const char* key;
  TextEncoding encoding;
};
constexpr CharName kCharNames[] = {
    {"ANSEL", TextEncoding::Ansel},
    // UTF-8 first: "UTF-8 (Unicode)" names UTF-8, and the 8-bit letters of UNICODE are only a guess.
    {"UTF8", TextEncoding::Utf8},
    {"UNICODE", TextEncoding::Utf16},
    {"UTF16", TextEncoding::Utf16},
    {"ASCII", TextEncoding::Ascii},
    {"ANSI", TextEncoding::Windows1252},
    {"IBMWINDOWS", TextEncoding::Windows1252},
    {"WINDOWS", TextEncoding::Windows1252},
    {"IBMPC", TextEncoding::Dos850},
    {"IBMDOS", TextEncoding::Dos850},
    {"IBM", TextEncoding::Dos850},
    {"MSDOS", TextEncoding::Dos850},
    {"ISO88591", TextEncoding::Iso8859_1},
    {"ISO88592", TextEncoding::Iso8859_2},
    {"88592", TextEncoding::Iso8859_2},
    {"MACINTOSH", TextEncoding::MacRoman},
};

const CharName* RowNaming(std::string_view value) {
  std::string key;
  for (const char c : TrimBlanks(value)) {
    if (IsBlank(c) || c == '-' || c == '_') continue;
    key.push_back(AsciiUpper(c));
  }
  for (const CharName& name : kCharNames)
    if (key.find(name.key) != std::string::npos) return &name;
  return nullptr;
}

CharSet GedcomSetNamed(std::string_view text) {
  if (IContains(text, "ANSEL")) return CharSet::Ansel;
  if (text.find(kZeroByteUnicode) != std::string_view::npos) return CharSet::Unicode;
  if (IContains(text, "UNICODE")) return CharSet::Unicode;
  if (IContains(text, "UTF-8")) return CharSet::Utf8;
  if (IContains(text, "ASCII")) return CharSet::Ascii;
  if (IContains(text, "ANSI")) return CharSet::Ansi;
  return CharSet::NotAccepted;
}

// Line 0 when it holds "0 HEAD" anywhere, else the first later line starting with "0" whose tag is
// HEAD (each line trimmed for the test).
LineIndex FindHeadLine(const LineTable& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = TrimText(lines[i]);
    if (i == 0) {
      if (IContains(line, "0 HEAD")) return 0;
    } else if (!line.empty() && line.front() == '0' && IEquals(TagOf(line), "HEAD")) {
      return static_cast<LineIndex>(i);
    }
  }
  return -1;
}

// The one walk over a header's lines, fed line by line; both scans use it.
class HeaderWalker {
 public:
  // `headKnown`: the header's record line has been found (the walk starts after it); otherwise
  // the first level-0 line fed is taken as the header's record line.
  HeaderWalker(HeaderModel& model, bool headKnown) : model_(model), headKnown_(headKnown) {}

  // Reads one line; false once the line has ended the header (it is then endLine).
  bool read(LineIndex index, std::string_view line) {
    const std::string_view stripped = TrimBlanks(line);
    if (stripped.empty()) return true;
    // The first line is the header's record line when it holds "0 HEAD" anywhere, as a load reads it.
    if (!headKnown_ && !lineSeen_ && IContains(stripped, "0 HEAD")) {
      headKnown_ = lineSeen_ = true;
      model_.headLine = index;
      return true;
    }
    lineSeen_ = true;
    if (stripped.front() == '0') {
      inGedcBlock_ = inGedcTree_ = false;
      if (!headKnown_) {
        headKnown_ = true;
        model_.headLine = index;
        return true;
      }
      model_.endLine = index;
      return false;
    }
    if (line.find(kZeroByteChar) != std::string_view::npos) model_.zeroByteCharLines.push_back(index);

    std::string_view rest = stripped;
    const std::string_view levelField = TakeField(rest);
    const std::string_view tag = TakeField(rest);
    auto follows = [&](const HeaderFact& before) { return before.found() && index == before.line + 1; };
    // Away from the GEDC lines only a line with one of these tags says anything: the rest of the
    // walk would read nothing from it, so its level is not read either (a header that never ends
    // runs through every line of the file).
    if (!inGedcBlock_ && !inGedcTree_ && !follows(model_.gedc) && !follows(model_.afterGedc) &&
        !follows(model_.addendum) && !IEquals(tag, "CHAR") && !IEquals(tag, "GEDC") && !IEquals(tag, "SOUR") &&
        !IEquals(tag, "SUBM"))
      return true;
    const LevelRead levelRead = ReadLevel(levelField);
    const int level = levelRead.fraction ? -1 : levelRead.level;
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    const std::string_view value = rest;
    auto fact = [&](std::string_view factValue) { return HeaderFact{index, std::string(line), std::string(factValue)}; };

    // The chain that must follow the first GEDC line line by line: its next line, an _ADDENDUM
    // line one level deeper when that line names 5.5.1, and the addendum's release one deeper.
    if (follows(model_.gedc)) {
      model_.afterGedc = fact(value);
      chainLevel_ = level;
    } else if (follows(model_.afterGedc) && IEquals(tag, "_ADDENDUM") && level == chainLevel_ + 1 &&
               IContains(model_.afterGedc.text, "VERS") && IContains(model_.afterGedc.text, "5.5.1")) {
      model_.addendum = fact(value);
      chainLevel_ = level;
    } else if (follows(model_.addendum) && IEquals(tag, "VERS") && level == chainLevel_ + 1) {
      model_.release = fact(NthField(NthField(line, " VERS ", 2), " ", 1));
    }
    if (!model_.gedc.found() && IEquals(tag, "GEDC")) model_.gedc = fact(value);

    // Under a level-1 GEDC line: the version from the level-2 lines that follow it directly, the
    // form from any of its level-2 lines.
    if (inGedcBlock_ && level != 2) inGedcBlock_ = false;
    if (inGedcTree_ && level < 2) inGedcTree_ = false;
    if (inGedcBlock_ && IEquals(tag, "VERS") && !model_.version.found()) model_.version = fact(DeclaredVersionOf(line));
    if (inGedcTree_ && level == 2 && IEquals(tag, "FORM") && !model_.form.found()) model_.form = fact(value);
    if (level != 1) return true;
    if (IEquals(tag, "CHAR")) {
      HeaderFact charLine = fact(TrimBlanks(value));
      if (!model_.knownCharLine.found() && ClassifyCharValue(charLine.value).encoding) model_.knownCharLine = charLine;
      model_.charLines.push_back(std::move(charLine));
    } else if (IEquals(tag, "GEDC")) {
      model_.hasGedcBlock = true;
      inGedcBlock_ = inGedcTree_ = true;
    } else if (IEquals(tag, "SOUR")) {
      if (!model_.source.found()) model_.source = fact(value);
    } else if (IEquals(tag, "SUBM")) {
      if (!model_.submitter.found()) model_.submitter = fact(value);
    }
    return true;
  }

 private:
  HeaderModel& model_;
  bool headKnown_;
  bool lineSeen_ = false;  // a line that is not blank has been read
  bool inGedcBlock_ = false;  // in the level-2 lines directly after a level-1 GEDC line
  bool inGedcTree_ = false;   // in the lines deeper than a level-1 GEDC line
  int chainLevel_ = 0;  // the level of the chain's last line
};

}  // namespace

CharValueClass ClassifyCharValue(std::string_view value) {
  CharValueClass result;
  if (const CharName* row = RowNaming(value)) {
    result.encoding = row->encoding;
    result.encodingKey = row->key;
  }
  result.gedcomSet = GedcomSetNamed(value);
  result.gedcomName =
      IEquals(value, "ANSEL") || IEquals(value, "ASCII") || IEquals(value, "UNICODE") || IEquals(value, "UTF-8");
  result.saysUtf8 = IContains(value, "UTF-8");
  return result;
}

std::string_view DeclaredVersionOf(std::string_view versLine) { return NthField(versLine, "VERS ", 2); }

bool IsVersion(std::string_view declared, std::string_view version) { return IEquals(declared, version); }

namespace {
std::atomic<std::size_t> headerScans{0};
}  // namespace

std::size_t HeaderScansMade() { return headerScans.load(std::memory_order_relaxed); }

namespace {
// The header's walk over at most `limit` lines; false when it ran on past them.
bool WalkHeader(const LineTable& lines, HeadLine head, std::size_t limit, HeaderModel& model) {
  headerScans.fetch_add(1, std::memory_order_relaxed);
  if (head == HeadLine::First) {
    model.headLine = lines.empty() ? -1 : 0;
  } else {
    model.headLine = FindHeadLine(lines);
  }
  HeaderWalker walker(model, true);
  const std::size_t first = model.headLine < 0 ? 0 : static_cast<std::size_t>(model.headLine);
  const std::size_t end = std::min(lines.size(), limit);
  for (std::size_t i = first + 1; i < end; ++i)
    if (!walker.read(static_cast<LineIndex>(i), lines[i])) return true;
  return end == lines.size();
}
}  // namespace

HeaderModel ScanHeader(const LineTable& lines, HeadLine head) {
  HeaderModel model;
  WalkHeader(lines, head, lines.size(), model);
  return model;
}

std::optional<HeaderModel> ScanHeaderWithin(const LineTable& lines, std::size_t limit) {
  HeaderModel model;
  if (!WalkHeader(lines, HeadLine::Find, limit, model)) return std::nullopt;
  return model;
}

HeaderModel ScanHeaderBytes(std::string_view bytes) {
  HeaderModel model;
  std::size_t skipped = 0;
  if (HasUtf8Bom(bytes)) {
    model.byteOrderMark = TextEncoding::Utf8;
    skipped = 3;
  } else if (IsUtf16Bom(bytes)) {
    model.byteOrderMark = TextEncoding::Utf16;
    skipped = 2;
  }
  const std::string_view text = bytes.substr(skipped);
  model.endOffset = bytes.size();
  HeaderWalker walker(model, false);
  std::string withoutZeros;  // a line of a text that is still UTF-16
  LineIndex index = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = ScannedLine(text.substr(pos, end - pos), withoutZeros);
    if (!walker.read(index, line)) {
      model.endOffset = skipped + pos;
      break;
    }
    // A run of line ends makes as many line breaks as it holds CRs, or LFs when it holds none.
    std::size_t crs = 0, lfs = 0;
    for (pos = end; pos < text.size() && (text[pos] == '\r' || text[pos] == '\n'); ++pos)
      ++(text[pos] == '\r' ? crs : lfs);
    index += static_cast<LineIndex>(crs > 0 ? crs : lfs);
  }
  return model;
}

HeaderEncoding DeclaredEncodingOfHeaderBytes(std::string_view bytes) {
  HeaderEncoding result;
  if (bytes.empty()) return result;
  const HeaderModel header = ScanHeaderBytes(bytes);
  result.headerEnded = header.closed();
  if (header.knownCharLine.found()) {
    result.kind = HeaderEncoding::Kind::Declared;
    result.encoding = *ClassifyCharValue(header.knownCharLine.value).encoding;
    result.declared = header.knownCharLine.value;
    result.charLine = header.knownCharLine.text;
  } else {
    if (const HeaderFact* charLine = header.charLine()) {
      result.declared = charLine->value;
      result.charLine = charLine->text;
    }
    result.kind = header.closed() ? HeaderEncoding::Kind::NotDeclared : HeaderEncoding::Kind::Undecided;
  }
  if (header.byteOrderMark) {
    result.kind = HeaderEncoding::Kind::Bom;
    result.encoding = *header.byteOrderMark;
  }
  return result;
}

}  // namespace vnt
