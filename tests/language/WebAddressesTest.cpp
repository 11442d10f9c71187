#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/WebAddresses.h"

namespace vnt::language {
namespace {

// The links of a text, each as the text it covers.
std::vector<QString> linksOf(const QString& text) {
  std::vector<QString> links;
  for (const TextRange& range : FindWebAddresses(text)) links.push_back(text.mid(range.start, range.length));
  return links;
}

TEST(WebAddresses, LinksOfAText) {
  struct Case {
    QString text;
    std::vector<QString> links;
  };
  const std::vector<Case> cases = {
      {"no address here, not even www.example.org", {}},
      {"", {}},
      {"<http://a.example/x>and https://b.example/y", {"http://a.example/x", "https://b.example/y"}},
      {"first https://s.example then http://p.example", {"https://s.example", "http://p.example"}},
      {"see http://a.example/page. Next", {"http://a.example/page."}},
      {"(at http://a.example/page) more", {"http://a.example/page)"}},
      {"HTTPS://UPPER.example/A\tx", {"HTTPS://UPPER.example/A"}},
      {"runs over < http://a.example/<b>c", {"http://a.example/<b"}},
      {"line\nhttps://l.example\r\nnext", {"https://l.example"}},
      {"bare http:// then https://x.example", {"http://", "https://x.example"}},
      {"twice http://a.examplehttp://b.example", {"http://a.examplehttp://b.example"}},
      {"Ümlaut https://ü.example/ä end", {"https://ü.example/ä"}},
  };
  for (const Case& c : cases) EXPECT_EQ(linksOf(c.text), c.links) << c.text.toStdString();
  // Positions count UTF-16 units, as the text area does.
  EXPECT_EQ(FindWebAddresses("Ü http://x.example"), (std::vector<TextRange>{{2, 16}}));
}

TEST(WebAddresses, WordAroundTheCaret) {
  const QString text = "go to https://a.example/p and <http://b.example> now";
  struct Case {
    qsizetype caret;
    QString word;
  };
  const std::vector<Case> cases = {
      {10, "https://a.example/p"},  // inside
      {6, "https://a.example/p"},   // just before, a blank on the left: the right side only
      {25, "https://a.example/p"},  // just after, a blank on the right: the left side only
      {5, "to"},
      {35, "http://b.example"},     // between "<" and ">": without the brackets
      {1, "go"},
      {0, "go"},                    // the text's start
      {text.size(), "now"},         // the text's end
      {-3, "go"},
      {text.size() + 9, "now"},
  };
  for (const Case& c : cases) EXPECT_EQ(WordAtCaret(text, c.caret), c.word) << c.caret;
  EXPECT_EQ(WordAtCaret("", 0), "");
}

TEST(WebAddresses, OnlyHttpAndHttpsAddressesCount) {
  struct Case {
    QString text;
    bool address;
  };
  const std::vector<Case> cases = {
      {"https://list.example/mailman", true}, {"HTTP://A.EXAMPLE", true},
      {"http://", false},                     {"https://", false},
      {"file:///etc/passwd", false},          {"mailto:a@example.org", false},
      {"javascript:alert(1)", false},         {"www.example.org", false},
      {"ftp://example.org", false},           {"go", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.text), c.address) << c.text.toStdString();

  struct Cell {
    QString text;
    QString address;
  };
  const std::vector<Cell> cells = {
      {"www.example.org/path?q=1", "https://www.example.org/path?q=1"},
      {"HTTP://Upper.example", "HTTP://Upper.example"},
      {"https://x.example", "https://x.example"},
      {"", ""},                      // a heading row: nothing to open
      {"httpfoo.example", ""},       // begins with "http" but is no address
  };
  for (const Cell& c : cells) EXPECT_EQ(WebAddressOfLinkText(c.text), c.address) << c.text.toStdString();
}

}  // namespace
}  // namespace vnt::language
