/*
 * Sorts the persons of a person table into surname groups and answers what the windows ask of
 * them: which letter buttons apply, which row a button scrolls to and in what order a group's
 * persons are listed. Both builders go through FileInto, which files, sorts and sets the pane
 * orders, and then mark the letters by their own button rule. The empty surname becomes "?" last,
 * after sorting and the button rules have seen it as filed. Groups hold person numbers only, so
 * reading them needs the table that the index keeps alive.
 */
#include "persons/PersonIndex.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include <QHash>

#include "persons/DateSortKey.h"

namespace vnt::persons {
namespace {

// The text that two surnames share exactly when compareSurnames finds them equal: each code
// point replaced by its case fold, as the comparison folds them.
QString foldKey(const QString& s) {
  // "Müller" and "MÜLLER" both give "müller", while "Mueller" keeps a key of its own. This key and
  // compareSurnames must agree: a pair equal in only one of them would split a surname or merge
  // two.
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size();) {
    char32_t c = s.at(i).unicode();
    // A surrogate pair is folded as one code point, since its halves have no case of their own.
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
      i += 2;
    } else {
      ++i;
    }
    const char32_t f = QChar::toCaseFolded(c);
    if (QChar::requiresSurrogates(f)) {
      out.append(QChar(QChar::highSurrogate(f)));
      out.append(QChar(QChar::lowSurrogate(f)));
    } else {
      out.append(QChar(static_cast<char16_t>(f)));
    }
  }
  return out;
}

// Files the chosen persons: one hash map finds a surname's group, one sort orders the groups.
// Each entry is complete before it is filed, so a group never lacks its persons.
PersonIndex FileInto(std::shared_ptr<const PersonTable> table, const std::function<bool(const Datensatz&)>& take,
                     const std::stop_token& stop) {
  PersonIndex index;
  if (!table) return index;
  const PersonTable& persons = *table;
  // The reference above stays valid after the move, because the index now holds the same table.
  index.table = std::move(table);
  index.personBound = persons.lastIndex();
  std::vector<SurnameGroup> groups;
  std::vector<QString> spelled;                               // the group's surname as QString
  std::unordered_map<std::string_view, std::size_t> exact;    // spelling -> group
  QHash<QString, std::size_t> byFold;                         // folded surname -> group
  // Person numbers start at 1 and the bound itself is included. Counting upwards is what leaves
  // each group's numbers ascending.
  for (std::int64_t n = 1; n <= index.personBound; ++n) {
    if (stop.stop_requested()) {
      index.complete = false;
      break;
    }
    const Datensatz person = persons[static_cast<std::size_t>(n)];
    if (take && !take(person)) continue;
    std::size_t group;
    // The spelling is tried first because it needs no conversion or folding. With Müller, MÜLLER,
    // Müller the first opens group 0, the second misses here but reaches group 0 by its folded
    // key, and the third is found at once.
    if (auto hit = exact.find(person.Nachname); hit != exact.end()) {
      group = hit->second;
    } else {
      QString name = QString::fromUtf8(person.Nachname.data(), static_cast<qsizetype>(person.Nachname.size()));
      const QString key = foldKey(name);
      auto found = byFold.constFind(key);
      if (found != byFold.constEnd()) {
        group = found.value();
      } else {
        group = groups.size();
        groups.push_back({std::string(person.Nachname), {}, {}});
        // Must grow together with groups: the sort below looks up a group's name by the same
        // position.
        spelled.push_back(std::move(name));
        byFold.insert(key, group);
      }
      exact.emplace(person.Nachname, group);
    }
    groups[group].persons.push_back(static_cast<std::uint32_t>(n));
  }
  std::vector<std::size_t> order(groups.size());
  std::iota(order.begin(), order.end(), 0);
  // Only positions are sorted, so groups and spelled keep matching. No two groups compare equal,
  // so an unstable sort is enough.
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return compareSurnames(spelled[a], spelled[b]) < 0; });
  index.groups.reserve(groups.size());
  for (std::size_t g : order) {
    groups[g].persons.shrink_to_fit();
    // The size is read before the move below empties the group.
    index.largestGroup = std::max(index.largestGroup, groups[g].persons.size());
    index.groups.push_back(std::move(groups[g]));
  }
  // The pane order is sorted here, with the index, so that choosing a surname costs nothing.
  for (SurnameGroup& group : index.groups) {
    // A stop leaves the remaining pane orders empty; SortedForPane then sorts such a group when it
    // is asked for.
    if (stop.stop_requested()) {
      index.complete = false;
      break;
    }
    group.paneOrder = PaneOrder(persons, group);
  }
  return index;
}

// The position is the button number, so the order must match ButtonOfCapital and the fixed 20 and
// 21 for "Sch" and "St".
constexpr std::array<const char*, kLetterButtonCount> kCaptions = {
    "?", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "Sch", "St", "T", "U", "V", "W", "xy", "Z", "\xC3\x84", "\xC3\x96", "\xC3\x9C"};

// The button of an upper-case first character: A to S, T to W, X and Y, Z, the umlauts.
int ButtonOfCapital(QChar c) {
  // S gives 83 - 65 + 1 = 19. The callers test "Sch" (20) and "St" (21) beforehand, so T goes on
  // at 22 and W ends at 25.
  const char16_t u = c.unicode();
  if (u >= 'A' && u <= 'S') return u - 'A' + 1;
  if (u >= 'T' && u <= 'W') return u - 'T' + 22;
  if (u == 'X' || u == 'Y') return 26;
  if (u == 'Z') return 27;
  if (u == 0xC4) return 28;
  if (u == 0xD6) return 29;
  if (u == 0xDC) return 30;
  return -1;
}

}  // namespace

// Orders by character code and not by the rules of a language, so a surname in Ä comes after those
// in Z.
int compareSurnames(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

PersonIndex buildPersonIndex(std::shared_ptr<const PersonTable> persons, std::stop_token stop) {
  PersonIndex index = FileInto(std::move(persons), {}, stop);
  // GetButton never answers below 0, so its result can index the array directly.
  for (SurnameGroup& group : index.groups) index.letters[static_cast<std::size_t>(GetButton(group.surname))] = true;
  // Persons without a surname are filed first and listed under "?".
  if (!index.groups.empty() && index.groups.front().surname.empty()) {
    index.groups.front().surname = "?";
    index.letters[0] = true;
  }
  return index;
}

PersonIndex filterByGivenNames(std::shared_ptr<const PersonTable> persons, std::string_view text) {
  const QString part = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // The empty stop token given below can never ask for a stop, so the result is always complete.
  PersonIndex index = FileInto(
      std::move(persons),
      [&part](const Datensatz& person) {
        return QString::fromUtf8(person.Vornamen.data(), static_cast<qsizetype>(person.Vornamen.size()))
            .contains(part, Qt::CaseInsensitive);
      },
      {});
  for (SurnameGroup& group : index.groups) {
    // A surname may have no button here: "von Berg" is listed but enables none.
    const int button = EnableButton(group.surname);
    if (button >= 0) index.letters[static_cast<std::size_t>(button)] = true;
  }
  if (!index.groups.empty() && index.groups.front().surname.empty()) {
    index.groups.front().surname = "?";
    // Needed here, since EnableButton gives -1 for the empty surname and the loop above has set
    // nothing for it.
    index.letters[0] = true;
  }
  return index;
}

int GetButton(std::string_view surname) {
  const QString s = QString::fromUtf8(surname.data(), static_cast<qsizetype>(surname.size()));
  // Tested before the first letter, or "Schulz" would end at S (19).
  if (s.startsWith(QStringLiteral("Sch"), Qt::CaseInsensitive)) return 20;
  if (s.startsWith(QStringLiteral("St"), Qt::CaseInsensitive)) return 21;
  if (s.isEmpty()) return 0;
  // Title case makes the first character a capital wherever it is a letter.
  return std::max(0, ButtonOfCapital(s.at(0).toUpper()));
}

int EnableButton(std::string_view surname) {
  const QString s = QString::fromUtf8(surname.data(), static_cast<qsizetype>(surname.size()));
  if (s.startsWith(QStringLiteral("Sch"), Qt::CaseInsensitive)) return 20;
  if (s.startsWith(QStringLiteral("St"), Qt::CaseInsensitive)) return 21;
  if (s.isEmpty()) return -1;
  // The letter counts as spelled: "Berg" gives 2 and "berg" -1, though "schulz" has already given
  // 20 above.
  const QChar c = s.at(0);
  if (c == QLatin1Char('@')) return 0;
  if (c.unicode() == 0xE4 || c.unicode() == 0xF6 || c.unicode() == 0xFC) return ButtonOfCapital(c.toUpper());
  return ButtonOfCapital(c);
}

QString LetterCaption(int button) {
  if (button < 0 || button >= kLetterButtonCount) return {};
  return QString::fromUtf8(kCaptions[static_cast<std::size_t>(button)]);
}

std::size_t LetterTarget(const PersonIndex& index, int button) {
  if (button <= 0 || button >= kLetterButtonCount) return 0;
  const QString caption = LetterCaption(button);
  for (std::size_t i = 0; i < index.groups.size(); ++i) {
    const QString name = QString::fromStdString(index.groups[i].surname);
    // The caption "xy" would match only surnames beginning with both letters, so X and Y are
    // tested one by one.
    if (button == 26) {
      if (name.startsWith(QLatin1Char('X'), Qt::CaseInsensitive) || name.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive))
        return i;
    } else if (name.startsWith(caption, Qt::CaseInsensitive)) {
      return i;
    }
  }
  return index.groups.size();
}

std::string DateSortKeyOf(const Datensatz& person) {
  // The christening date stands in for a missing birth date, even when it is empty too.
  return sortierwert(person.Geburtsdatum.empty() ? person.Taufdatum : person.Geburtsdatum);
}

std::vector<std::uint32_t> PaneOrder(const PersonTable& persons, const SurnameGroup& group) {
  struct Keyed {
    QString folded;  // the field with letter case folded away, compared first
    QString field;   // the given names, a blank and the date sort key
    QString number;  // the person number as text
    std::uint32_t entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(group.persons.size());
  std::string text;
  for (std::size_t i = 0; i < group.persons.size(); ++i) {
    const Datensatz person = persons[group.persons[i]];
    // Anna, born 12.03.1900, gives "Anna 19000312". A digit sorts before a letter, so she comes
    // before every "Anna Maria".
    text.assign(person.Vornamen);
    text += ' ';
    text += DateSortKeyOf(person);
    QString field = QString::fromStdString(text);
    // Braces are evaluated from left to right, so foldKey reads the field before it is moved away.
    keyed.push_back({foldKey(field), std::move(field), QString::number(group.persons[i]), static_cast<std::uint32_t>(i)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    int c = QString::compare(a.folded, b.folded, Qt::CaseSensitive);
    // Reached when the fields differ at most in case; capitals then come first. Person numbers are
    // compared as text, so 10 comes before 9, and being distinct they leave no ties.
    if (c == 0) c = QString::compare(a.field, b.field, Qt::CaseSensitive);
    if (c == 0) c = QString::compare(a.number, b.number);
    return c < 0;
  });
  std::vector<std::uint32_t> order;
  order.reserve(keyed.size());
  for (const Keyed& k : keyed) order.push_back(k.entry);
  return order;
}

std::vector<IndexEntry> SortedForPane(const PersonIndex& index, const SurnameGroup& group) {
  std::vector<IndexEntry> sorted;
  sorted.reserve(group.persons.size());
  // A stored order counts only when it covers the whole group; otherwise it is worked out now from
  // the index's table, so the group must belong to this index.
  for (std::uint32_t i : group.paneOrder.size() == group.persons.size() ? group.paneOrder : PaneOrder(*index.table, group))
    sorted.push_back(index.entry(group.persons[i]));
  return sorted;
}

std::string HoverDates(const Datensatz& person) {
  std::string dates(person.Geburtsdatum.empty() ? person.Taufdatum : person.Geburtsdatum);
  // The dash stays when a side is missing: a birth in 1900 alone gives "1900 - ".
  dates += " - ";
  dates += person.Sterbedatum.empty() ? person.Bestattungsdatum : person.Sterbedatum;
  return dates;
}

}  // namespace vnt::persons
