// The repository and submitter records: a name, an address with its contact lines, and record data.
#include "checks/EventDetail.h"
#include "checks/RecordChecks.h"
#include "checks/RecordRows.h"
#include "checks/SubStructures.h"

namespace vnt {
namespace {

using namespace grammar;

struct AddressState {
  bool lastAddressEmpty = true;
};

void RememberAddress(Walk& walk) { walk.state<AddressState>().lastAddressEmpty = AddressEmpty(walk); }

// After the record: contact lines without an address, named at the line that ended the record.
void ContactsEnd(const Walk& walk) {
  ReportContactsWithoutAddress(walk, walk.last() + 1, walk.state<AddressState>().lastAddressEmpty);
}

// By GEDCOM 5.5.1 a repository has a name.
void RepositoryEnd(const Walk& walk) {
  ContactsEnd(walk);
  if (walk.by551() && walk.count("NAME") == 0) walk.errorAtHead(283);
}

// A submitter has a name by either version.
void SubmitterEnd(const Walk& walk) {
  ContactsEnd(walk);
  if (walk.count("NAME") == 0) walk.errorAtHead(284);
}

constexpr Row kRepositoryOwnRows[] = {
    row("NAME", once(240)),
    row("ADDR", once(240), custom(RememberAddress), sub(CheckAddressStructure)),
    row("NOTE", sub(CheckNoteStructure)),
    row("REFN", children(kReferenceLines<252>)),
    row("RIN", once(240)),
    row("CHAN", once(240), sub(CheckChangeDateStructure)),
    rowIf(WithAddendum, "_UID", custom(UidLine)),
};
constexpr auto kRepositoryRows = joinRows(kRepositoryOwnRows, kContactRows);
constexpr Structure kRepository{
    .name = "CheckRepositoryRecord", .rows = kRepositoryRows, .deeper = Deeper::PassOver, .end = RepositoryEnd};

constexpr Row kSubmitterOwnRows[] = {
    row("NAME", once(268)),
    row("ADDR", once(268), custom(RememberAddress), sub(CheckAddressStructure)),
    row("OBJE", sub(CheckMultimediaLink)),
    row("LANG", upTo(3, 239)),
    row("RFN", once(268)),
    row("RIN", once(268)),
    rowIf(Only551, "NOTE", sub(CheckNoteStructure)),
    row("CHAN", once(268), sub(CheckChangeDateStructure)),
    rowIf(WithAddendum, "_UID", custom(UidLine)),
};
constexpr auto kSubmitterRows = joinRows(kSubmitterOwnRows, kContactRows);
constexpr Structure kSubmitter{
    .name = "CheckSubmitterRecord", .rows = kSubmitterRows, .deeper = Deeper::PassOver, .end = SubmitterEnd};

}  // namespace

void CheckRepositoryRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  AddressState state;
  RunStructure(ctx, kRepository, level, index, area, {.state = &state});
}

void CheckSubmitterRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  AddressState state;
  RunStructure(ctx, kSubmitter, level, index, area, {.state = &state});
}

}  // namespace vnt
