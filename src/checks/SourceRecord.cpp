// The source record with its data block, recorded events and repository citations.
#include "checks/RecordChecks.h"
#include "checks/RecordRows.h"
#include "checks/SubStructures.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

using namespace grammar;

// Anything but a pointer is blank.
bool BlankUnlessPointer(std::string_view value) { return IsPointer(value) || TrimText(value).empty(); }

constexpr Row kTextRows[] = {
    row("CONT", noSubLines()),
    row("CONC", noSubLines()),
};
constexpr Structure kText{.rows = kTextRows};

// Two EVEN lines with one DATE each pass the count; a second DATE below the same EVEN gets 258.
// PLAC works alike with 259.
constexpr Row kRecordedEventRows[] = {
    row("DATE", valid(CheckDatePeriod, 516, Fill::Nothing, ValueForm::AfterKeyword), once(258, Fill::Nothing)),
    row("PLAC", once(259, Fill::Nothing)),
};
constexpr Structure kRecordedEvent{.rows = kRecordedEventRows, .fresh = true};  // counted per EVEN

// Unlike kRecordedEvent this structure is not fresh: with one AGNC in each of two DATA blocks, the
// second AGNC gets 260, besides the 261 for the second DATA line.
constexpr Row kDataRows[] = {
    row("EVEN", children(kRecordedEvent)),
    row("AGNC", once(260, Fill::Nothing)),  // counted over every DATA block of the record
    row("NOTE", sub(CheckNoteStructure)),
};
constexpr Structure kData{.rows = kDataRows};

// The number 261 is shared but the count runs per tag: one AUTH and one TITL pass, a second TITL
// is reported. ABBR has no child table, so a CONT below it is passed over.
constexpr Row kSourceRows[] = {
    row("DATA", valid(IsEmpty, 256), once(261), children(kData)),
    row("AUTH", once(261), children(kText)),
    row("TITL", once(261), children(kText)),
    row("ABBR", once(261)),
    row("PUBL", once(261), children(kText)),
    row("TEXT", once(261), children(kText)),
    row("REPO", sub(CheckSourceRepositoryCitation)),
    row("REFN", children(kReferenceLines<262>)),
    row("RIN", once(261)),
    row("CHAN", once(261), sub(CheckChangeDateStructure)),
    rowIf(WithAddendum, "_UID", custom(UidLine)),
    row("NOTE", sub(CheckNoteStructure)),
    row("OBJE", sub(CheckMultimediaLink)),
};
constexpr Structure kSource{.name = "CheckSourceRecord", .rows = kSourceRows, .deeper = Deeper::PassOver};

// The addendum switches off only the value test; a second MEDI below one CALN gets 265 either way.
constexpr Row kCallNumberRows[] = {
    row("MEDI", onlyIf(WithoutAddendum, valid(IsMediaType, 508, Fill::Value, ValueForm::Trimmed)),
        once(265, Fill::Nothing)),
};
constexpr Structure kCallNumber{.rows = kCallNumberRows, .fresh = true};  // MEDI counted per CALN

// A pointer citation may carry call numbers as well: they are checked alike.
constexpr Step kCitationHead[] = {valid(PointerClosed, 263), valid(BlankUnlessPointer, 264)};
constexpr Row kCitationRows[] = {
    row("CALN", children(kCallNumber)),
    row("NOTE", sub(CheckNoteStructure)),
};
// The head steps test the REPO line's own value: a blank or a pointer satisfies the second, other
// text such as "City archive" gets 264.
constexpr Structure kCitation{
    .name = "CheckSourceRepositoryCitation", .rows = kCitationRows, .head = kCitationHead};

}  // namespace

void CheckSourceRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  RunStructure(ctx, kSource, level, index, area);
}

// The returned index is the last line consumed, so the record walk can go on behind it.
LineIndex CheckSourceRepositoryCitation(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  return RunStructure(ctx, kCitation, level, index, area);
}

}  // namespace vnt
