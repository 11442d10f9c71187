/*
 * Puts the author before the weekday-free part of a long date; a date without a comma leaves the
 * author and a blank.
 */
#include "language/AboutText.h"

#include "core/TextOps.h"

namespace vnt::language {

std::string AuthorLine(std::string_view longDate) {
  std::string_view date;
  if (const std::size_t first = longDate.find(','); first != std::string_view::npos) {
    date = longDate.substr(first + 1);
    date = date.substr(0, date.find(','));
  }
  return std::string(kAuthor) + " " + std::string(TrimText(date));
}

}  // namespace vnt::language
