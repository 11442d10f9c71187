#pragma once
// Web addresses inside a text: where the links of a text area lie, the word around a caret, and
// which texts may be handed to the system's web handler (http and https addresses only).
// Positions and lengths count UTF-16 units, as the text areas count their characters.
#include <QString>

#include <vector>

namespace vnt::language {

struct TextRange {
  qsizetype start = 0;
  qsizetype length = 0;
  bool operator==(const TextRange&) const = default;
};

// Every link of `text` in order: "http://" or "https://" in any letter case, running up to the
// next ">" or character below code 33 (blank, tab, line ends) or the end. "<" does not end it.
std::vector<TextRange> FindWebAddresses(const QString& text);

// The characters around `caret` up to the nearest "<", ">" or character below code 33 on each
// side (or the text's start and end).
QString WordAtCaret(const QString& text, qsizetype caret);

// True when `text` begins with "http://" or "https://" (any letter case) and names a host.
bool IsWebAddress(const QString& text);

// A link cell's text as an address: "https://" put in front unless it begins with "http"
// (any letter case). Empty when the result is no web address that IsWebAddress accepts.
QString WebAddressOfLinkText(const QString& text);

}  // namespace vnt::language
