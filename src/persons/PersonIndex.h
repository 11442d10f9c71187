#pragma once
// The person index: the distinct surnames of the person table in sorted order, each with the
// persons who bear it, and the letter-button groups met. Built into its own result object (on
// the index thread by IndexBuilder, or on the GUI thread by the given-name filter) and read-only
// once handed over. Reads the person table only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "document/PersonTable.h"

namespace vnt::persons {

// One person of the index as the windows read it: a view into the index's person table, valid
// while the index lives.
struct IndexEntry {
  std::string_view givenNames;  // Vornamen as the table holds them
  std::int64_t person = 0;      // number in the person table, from 1
};

// One surname with its persons. The index holds person numbers only; their texts stay in the
// person table.
struct SurnameGroup {
  std::string surname;  // as the first person filed under it spells it; "?" for persons without
  std::vector<std::uint32_t> persons;    // person numbers, ascending
  std::vector<std::uint32_t> paneOrder;  // indices into persons in the given-name pane's order
};

inline constexpr int kLetterButtonCount = 31;  // the letter buttons 0 ("?") to 30 ("Ü")

struct PersonIndex {
  std::shared_ptr<const PersonTable> table;  // the persons filed; null for an empty index
  std::vector<SurnameGroup> groups;        // ascending under compareSurnames, distinct under it
  std::array<bool, kLetterButtonCount> letters{};  // the letter buttons the surnames belong to
  std::size_t largestGroup = 0;            // the most persons of one surname
  std::int64_t personBound = 0;            // the highest person number of the table
  bool complete = true;                    // false: the build was cancelled part way

  IndexEntry entry(std::uint32_t person) const { return {(*table)[person].Vornamen, person}; }
};

// The one comparison of surnames (three-way, letter case ignored), used wherever surnames are
// filed or ordered.
int compareSurnames(const QString& a, const QString& b);

// The full index of every person (`AufbauUmlaut` with its thread): letters by GetButton.
// `stop` is looked at between persons; a stopped build returns what it filed with `complete` false.
PersonIndex buildPersonIndex(std::shared_ptr<const PersonTable> persons, std::stop_token stop = {});

// The given-name filter (`suchen`): the persons whose given names contain `text`, letter case
// ignored (the empty text is in every name); letters by EnableButton.
PersonIndex filterByGivenNames(std::shared_ptr<const PersonTable> persons, std::string_view text);

// The letter button of a surname (`GetButton`): 0 to 30, "Sch" 20, "St" 21, 0 for the empty
// surname and for every first character without a button of its own.
int GetButton(std::string_view surname);
// The button that the filter enables for a new surname (`EnableButton`): like GetButton but
// without title case: -1 (none) for the empty surname, lower-case letters and other characters
// besides "@" (0) and the umlauts in either case.
int EnableButton(std::string_view surname);
// The caption of letter button `button` ("?", "A" ... "Sch", "St", ... "xy", "Z", "Ä", "Ö", "Ü").
QString LetterCaption(int button);
// The surname row a letter button scrolls to (`Buchstaben_Action`): 0 for button 0, else the
// first surname that begins with the caption (X or Y for "xy"), letter case ignored, else the
// number of surnames.
std::size_t LetterTarget(const PersonIndex& index, int button);

// The date sort key of a person: sortierwert of the birth date, or of the christening date
// without one.
std::string DateSortKeyOf(const Datensatz& person);

// The order of the given-name pane (`liste`) as indices into the group's persons: by given names,
// then date sort key, then the person number compared as text, letter case ignored. The index
// builders store it in each group.
std::vector<std::uint32_t> PaneOrder(const PersonTable& persons, const SurnameGroup& group);
// The persons of a surname of `index` in that order.
std::vector<IndexEntry> SortedForPane(const PersonIndex& index, const SurnameGroup& group);

// The dates of the hover tip: the birth date (or christening date), " - ", the death date (or
// burial date).
std::string HoverDates(const Datensatz& person);

}  // namespace vnt::persons
