/*
 * Checks AuthorLine: the author's name, a blank, then part of a long date.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/AboutText.h"

namespace vnt::language {
namespace {

TEST(AboutText, AuthorLineTakesTheDateWithoutItsWeekday) {
  const std::string author(kAuthor);
  struct Case {
    std::string longDate, line;
  };
  // Only the text between the first and second comma is kept, trimmed; without a comma the name
  // and its blank stand alone.
  const std::vector<Case> cases = {
      {"Monday, 25 September 2023", author + " 25 September 2023"},
      {"Monday, September 25, 2023", author + " September 25"},
      {"25. September 2023", author + " "},
      {"Montag,  25. September 2023 ", author + " 25. September 2023"},
      {"", author + " "},
  };
  for (const Case& c : cases) EXPECT_EQ(AuthorLine(c.longDate), c.line) << c.longDate;
}

}  // namespace
}  // namespace vnt::language
