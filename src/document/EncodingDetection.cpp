#include "document/EncodingDetection.h"

#include <algorithm>
#include <array>
#include <exception>

#include "core/ErrorHandler.h"
#include "core/TextOps.h"

namespace vnt {

namespace {

// Converts `text` from `encoding` in place and fills the result's encoding and bad bytes.
void Convert(std::string& text, TextEncoding encoding, DecodedText& result, const ConversionProgress& progress,
             Undecodable undecodable) {
  result.encoding = encoding;
  result.badBytes.clear();
  result.anselLatin1.clear();
  if (encoding == TextEncoding::Ansel) {
    std::string converted = AnselToUtf8(text, progress, &result.stopped, &result.anselLatin1);
    text.swap(converted);
    return;
  }
  // A text that was still UTF-16 gets its line ends unified only once they are readable.
  const bool rawUtf16 = encoding == TextEncoding::Utf16 && LooksLikeUtf16(text);
  ConvertToUtf8InPlace(text, encoding, &result.badBytes, undecodable);
  if (rawUtf16) UnifyLineEndsToCr(text, &result.badBytes);
}

// Valid UTF-8 throughout with at least one byte above ASCII.
bool holdsMultiByteUtf8(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }) &&
         IsWellFormedUtf8(text);
}

// Whether a text of 8-bit bytes under `header` is read as UTF-8 by its content (see
// DetectedText::utf8ByContent). The text is scanned only when its header leaves that open.
bool readsAsUtf8ByContent(const HeaderEncoding& header, std::string_view text) {
  using Kind = HeaderEncoding::Kind;
  const bool open =
      (header.kind == Kind::Declared &&
       (header.encoding == TextEncoding::Ansel || header.encoding == TextEncoding::Ascii)) ||
      ((header.kind == Kind::NotDeclared || header.kind == Kind::Undecided) && header.declared.empty());
  return open && holdsMultiByteUtf8(text);
}

}  // namespace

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
  detected.header = DeclaredEncodingOfHeaderBytes(bytes);
  detected.utf8ByContent = !detected.utf16 && readsAsUtf8ByContent(detected.header, bytes);
  detected.text = std::move(bytes);
  return detected;
}

DecodedText DecodeText(DetectedText detected, std::optional<TextEncoding> choice, const ConversionProgress& progress,
                       Undecodable undecodable) {
  DecodedText result;
  std::string& text = detected.text;
  try {
    const HeaderEncoding& header = detected.header;
    if (detected.utf16) {
      result.encoding = TextEncoding::Utf16;
      result.recognised = true;
      result.badBytes = std::move(detected.badBytes);
    } else if (detected.utf8ByContent) {
      result.declared = header.declared;
      Convert(text, TextEncoding::Utf8, result, progress, undecodable);
      result.recognised = true;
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
              Convert(text, TextEncoding::Utf8, result, progress, undecodable);
              result.recognised = true;
            } else {
              Convert(text, TextEncoding::Iso8859_1, result, progress, undecodable);
            }
            break;
          }
          [[fallthrough]];
        case HeaderEncoding::Kind::Bom:
          Convert(text, header.encoding, result, progress, undecodable);
          result.recognised = true;
          break;
        case HeaderEncoding::Kind::NotDeclared:
          Convert(text, TextEncoding::Iso8859_1, result, progress, undecodable);
          break;
        case HeaderEncoding::Kind::Undecided:
          Convert(text, choice.value_or(TextEncoding::Iso8859_1), result, progress, undecodable);
          result.recognised = choice.has_value();
          break;
      }
    }
    if (result.stopped) result.recognised = false;
    result.invalidUnicode = (result.encoding == TextEncoding::Utf8 || result.encoding == TextEncoding::Utf16) &&
                            !result.badBytes.empty();
    result.utf8AgainstCharValue = !detected.utf16 && result.encoding == TextEncoding::Utf8 &&
                                  ClassifyCharValue(header.declared).encoding != TextEncoding::Utf8;
    result.text = std::move(text);
    return result;
  } catch (...) {
    ReportCurrentException("VariablenUndMethoden/EncodingSuchen");
  }
  result.recognised = false;
  try {
    // The lines must be UTF-8 whatever happened.
    if (!IsWellFormedUtf8(text)) {
      result.badBytes.clear();
      result.anselLatin1.clear();
      ConvertToUtf8InPlace(text, TextEncoding::Utf8, &result.badBytes, undecodable);
      result.encoding = TextEncoding::Utf8;
    }
  } catch (...) {
  }
  result.text = std::move(text);
  return result;
}

}  // namespace vnt
