#include "core/EncodingDetection.h"

#include <algorithm>
#include <array>
#include <exception>

#include "core/ErrorHandler.h"
#include "core/TextOps.h"

namespace vnt {

namespace {

constexpr std::size_t kMaxParsedLine = 4096;  // a CHAR or level-0 line is far shorter

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The next blank-separated field of `s`, removed from it.
std::string_view TakeField(std::string_view& s) {
  s = TrimBlanks(s);
  std::size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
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

// Converts `text` from `encoding` in place and fills the result's encoding and bad bytes.
void Convert(std::string& text, TextEncoding encoding, DecodedText& result, const ConversionProgress& progress) {
  result.encoding = encoding;
  result.badBytes.clear();
  if (encoding == TextEncoding::Ansel) {
    std::string converted = AnselToUtf8(text, progress, &result.stopped);
    text.swap(converted);
    return;
  }
  // A text that was still UTF-16 gets its line ends unified only once they are readable.
  const bool rawUtf16 = encoding == TextEncoding::Utf16 && LooksLikeUtf16(text);
  ConvertToUtf8InPlace(text, encoding, &result.badBytes);
  if (rawUtf16) UnifyLineEndsToCr(text, &result.badBytes);
}

}  // namespace

std::optional<TextEncoding> EncodingOfCharValue(std::string_view value) {
  std::string key;
  for (const char c : TrimBlanks(value)) {
    if (IsBlank(c) || c == '-' || c == '_') continue;
    key.push_back(AsciiUpper(c));
  }
  for (const CharName& name : kCharNames)
    if (key.find(name.key) != std::string::npos) return name.encoding;
  return std::nullopt;
}

HeaderEncoding ReadHeaderEncoding(std::string_view text) {
  HeaderEncoding result;
  if (text.empty()) return result;
  std::optional<TextEncoding> bom;
  if (HasUtf8Bom(text)) {
    bom = TextEncoding::Utf8;
    text.remove_prefix(3);
  } else if (IsUtf16Bom(text)) {
    bom = TextEncoding::Utf16;
    text.remove_prefix(2);
  }
  int levelZeroLines = 0;
  std::string stripped;  // a line of a text that is still UTF-16, without its zero bytes
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, std::min(end - pos, kMaxParsedLine));
    pos = end + 1;
    if (line.find('\0') != std::string_view::npos) {
      stripped.assign(line);
      stripped.erase(std::remove(stripped.begin(), stripped.end(), '\0'), stripped.end());
      line = stripped;
    }
    std::string_view rest = TrimBlanks(line);
    if (rest.empty()) continue;
    if (rest.front() == '0') {
      // The second level-0 line begins the first record: the header is over.
      if (++levelZeroLines == 2) break;
      continue;
    }
    const std::string_view level = TakeField(rest);
    const std::string_view tag = TakeField(rest);
    if (level != "1" || !IEquals(tag, "CHAR")) continue;
    const std::string_view value = TrimBlanks(rest);
    if (result.declared.empty()) {
      result.declared = std::string(value);
      result.charLine = std::string(line);
    }
    if (const auto encoding = EncodingOfCharValue(value)) {
      result.kind = HeaderEncoding::Kind::Declared;
      result.encoding = *encoding;
      result.declared = std::string(value);
      result.charLine = std::string(line);
      break;
    }
  }
  result.headerEnded = levelZeroLines >= 2;
  if (bom) {
    result.kind = HeaderEncoding::Kind::Bom;
    result.encoding = *bom;
  } else if (result.kind != HeaderEncoding::Kind::Declared) {
    result.kind = levelZeroLines >= 2 ? HeaderEncoding::Kind::NotDeclared : HeaderEncoding::Kind::Undecided;
    result.encoding = TextEncoding::Iso8859_1;
  }
  return result;
}

DetectedText DetectText(std::string bytes) {
  DetectedText detected;
  detected.utf8Bom = HasUtf8Bom(bytes);
  detected.byteOrderMark = detected.utf8Bom || IsUtf16Bom(bytes);
  // UTF-16 first: before it is decoded its line ends mean nothing.
  if (LooksLikeUtf16(bytes)) {
    bytes = ConvertToUtf8(bytes, TextEncoding::Utf16, &detected.badBytes);
    detected.utf16 = true;
  }
  detected.blank = std::all_of(bytes.begin(), bytes.end(), IsWhite);
  for (std::string_view end : {"\r\n", "\n\r", "\r", "\n"}) {
    if (bytes.find(end) != std::string::npos) {
      detected.lineEnd = std::string(end);
      break;
    }
  }
  UnifyLineEndsToCr(bytes, &detected.badBytes);
  detected.header = ReadHeaderEncoding(bytes);
  detected.text = std::move(bytes);
  return detected;
}

DecodedText DecodeText(DetectedText detected, std::optional<TextEncoding> choice, const ConversionProgress& progress) {
  DecodedText result;
  std::string& text = detected.text;
  try {
    const HeaderEncoding& header = detected.header;
    if (detected.utf16) {
      result.encoding = TextEncoding::Utf16;
      result.recognised = true;
      result.badBytes = std::move(detected.badBytes);
    } else {
      result.declared = header.declared;
      switch (header.kind) {
        case HeaderEncoding::Kind::Empty:
          break;
        case HeaderEncoding::Kind::Declared:
          if (header.encoding == TextEncoding::Utf16) {
            // "UNICODE" or "UTF-16" over 8-bit bytes: most such files are really UTF-8; any
            // other is read like a value the table does not know.
            if (IsWellFormedUtf8(text)) {
              Convert(text, TextEncoding::Utf8, result, progress);
              result.recognised = true;
            } else {
              Convert(text, TextEncoding::Iso8859_1, result, progress);
            }
            break;
          }
          [[fallthrough]];
        case HeaderEncoding::Kind::Bom:
          Convert(text, header.encoding, result, progress);
          result.recognised = true;
          break;
        case HeaderEncoding::Kind::NotDeclared:
          Convert(text, TextEncoding::Iso8859_1, result, progress);
          break;
        case HeaderEncoding::Kind::Undecided:
          Convert(text, choice.value_or(TextEncoding::Iso8859_1), result, progress);
          result.recognised = choice.has_value();
          break;
      }
    }
    if (result.stopped) result.recognised = false;
    result.invalidUnicode = (result.encoding == TextEncoding::Utf8 || result.encoding == TextEncoding::Utf16) &&
                            !result.badBytes.empty();
    result.text = std::move(text);
    return result;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "VariablenUndMethoden/EncodingSuchen", &e, false);
  } catch (...) {
    ReportCurrentException("VariablenUndMethoden/EncodingSuchen");
  }
  result.recognised = false;
  try {
    // The lines must be UTF-8 whatever happened.
    if (!IsWellFormedUtf8(text)) {
      result.badBytes.clear();
      ConvertToUtf8InPlace(text, TextEncoding::Utf8, &result.badBytes);
      result.encoding = TextEncoding::Utf8;
    }
  } catch (...) {
  }
  result.text = std::move(text);
  return result;
}

}  // namespace vnt
