#include "checks/HeaderCheck.h"

#include "checks/CheckKernel.h"
#include "checks/EventDetail.h"
#include "checks/ValueChecks.h"

namespace vnt {

// Hand-written: the block ends one past the table when it runs to its end, which no row can say.
LineIndex CheckSchemaStructure(const CheckContext& ctx, int level, LineIndex index) {
  if (!ctx.hasLine(index)) return index;
  return Guarded("CheckSchemaStructure", index, [&] {
    LineIndex i = index + 1;
    while (ctx.hasLine(i) && ctx.levelAt(i) == level + 1) ++i;
    return ctx.hasLine(i) ? i - 1 : i;
  });
}

namespace {

using namespace grammar;

// What one header check remembers besides its counts.
struct HeaderState {
  std::string_view addressValue;     // of the last ADDR line under CORP
  std::string_view declaredVersion;  // of the first VERS line under GEDC
  bool utf8 = false;                 // a CHAR line names UTF-8
  LineIndex firstChar = -1;
};

constexpr int kCharSetArea = 308;

bool WithoutBlank(std::string_view value) { return value.find(' ') == std::string_view::npos; }

void DeclaredVersion(Walk& walk) {
  if (walk.rowCount() == 1)
    walk.state<HeaderState>().declaredVersion = DeclaredVersionOf(walk.line().text);
}

void CharValue(Walk& walk) {
  HeaderState& state = walk.state<HeaderState>();
  if (walk.rowCount() == 1) state.firstChar = walk.index();
  const std::string_view area = walk.ctx().text(kCharSetArea);
  switch (ClassifyCharValue(walk.value()).gedcomSet) {
    case CharSet::Utf8: state.utf8 = true; break;
    case CharSet::Ansi: walk.ctx().error(area, walk.index(), 314); break;
    case CharSet::NotAccepted: walk.ctx().error(area, walk.index(), 315, NthField(walk.line().text, "CHAR ", 2)); break;
    default: break;
  }
}

void StoreAddress(Walk& walk) { walk.state<HeaderState>().addressValue = ValueIn(walk.line(), ValueForm::Trimmed); }

// After each CORP walk, with the counts of the whole header: contact lines need an address.
void ContactNeedsAddress(const Walk& walk) {
  ReportContactsWithoutAddress(walk, walk.last(), walk.state<HeaderState>().addressValue.empty());
}

void SchemaBlock(Walk& walk) { walk.setLast(CheckSchemaStructure(walk.ctx(), 2, walk.index())); }

// The closing rule on the character set: UTF-8 came with GEDCOM 5.5.1.
void Utf8NeedsVersion551(const Walk& walk) {
  const HeaderState& state = walk.state<HeaderState>();
  if (state.utf8 && !IsVersion(state.declaredVersion, "5.5.1") && !IsVersion(state.declaredVersion, "5.5.5"))
    walk.ctx().error(walk.ctx().text(kCharSetArea), state.firstChar, 431);
}

constexpr Fill kOwnAndTag = Fill::OwnTagAndTag;

constexpr Row kCoprRows[] = {
    row("CONT", onlyIf(Only55, report(326)), noSubLines()),
    row("CONC", onlyIf(Only55, report(326)), noSubLines()),
};
constexpr Structure kCopr{.rows = kCoprRows};

constexpr Row kDataRows[] = {
    row("DATE", valid(CheckDateExact, 514, Fill::Nothing, ValueForm::AfterKeyword), upTo(3, 475, kOwnAndTag)),
    row("COPR", upTo(3, 475, kOwnAndTag), children(kCopr)),
};
constexpr Structure kData{.rows = kDataRows};

// The corporation has one address: a second ADDR line is reported as such.
constexpr Row kCorpAddressRows[] = {
    row("ADDR", custom(StoreAddress), once(474, kOwnAndTag), sub(CheckAddressStructure)),
};
constexpr auto kCorpRows = joinRows(kCorpAddressRows, kContactRows);
constexpr Structure kCorp{.rows = kCorpRows, .end = ContactNeedsAddress};

constexpr Row kSourceSystemRows[] = {
    row("VERS", once(474, kOwnAndTag)),
    row("NAME", once(474, kOwnAndTag)),
    row("CORP", once(474, kOwnAndTag), children(kCorp)),
    row("DATA", once(472), children(kData)),
};
constexpr Structure kSourceSystem{.rows = kSourceSystemRows};

constexpr Row kTimeRows[] = {row("TIME", once(474, kOwnAndTag))};
constexpr Structure kTime{.rows = kTimeRows};

// Every deeper line counts as one of GEDC's own (a 5.5.5-style VERS below FORM is a second VERS).
constexpr Row kGedcRows[] = {
    row("VERS", once(474, kOwnAndTag), custom(DeclaredVersion), required(476, At::Own, Fill::Nothing)),
    row("FORM", once(474, kOwnAndTag), required(477, At::Own, Fill::Nothing)),
};
constexpr Structure kGedc{.rows = kGedcRows, .deeper = Deeper::Dispatch};

constexpr Row kCharRows[] = {row("VERS", once(474, kOwnAndTag))};
constexpr Structure kChar{.rows = kCharRows};

constexpr Row kPlacRows[] = {row("FORM", once(474, kOwnAndTag), required(478, At::Own, Fill::Nothing))};
constexpr Structure kPlac{.rows = kPlacRows};

constexpr Row kNoteRows[] = {
    row("CONT", noSubLines()),
    row("CONC", noSubLines()),
    rowIf(WithAddendum, kAnyTag, inArea(534, report(535))),
};
constexpr Structure kNote{.rows = kNoteRows};

// The counts run over the whole header (a repeated GEDC, CHAR or PLAC line is walked again with
// them). The required rows report in table order, without a line.
constexpr Row kHeaderRows[] = {
    row("SOUR", once(472), valid(WithoutBlank, 569, Fill::Nothing, ValueForm::AfterKeyword), children(kSourceSystem)),
    row("DEST", once(472)),
    row("DATE", valid(CheckDateExact, 515, Fill::Nothing, ValueForm::AfterKeyword), once(472), children(kTime)),
    row("SUBM", once(472), required(479, At::None, Fill::Nothing)),
    row("SUBN", once(472)),
    row("FILE", once(472)),
    row("COPR", once(472)),
    row("CHAR", once(472), custom(CharValue), children(kChar), required(480, At::None, Fill::Nothing)),
    row("GEDC", once(472), children(kGedc), required(481, At::None, Fill::Nothing)),
    row("LANG", once(472)),
    row("PLAC", once(472), children(kPlac)),
    row("NOTE", once(472), children(kNote)),
    rowIf(WithAddendum, "_SCHEMA", custom(SchemaBlock)),
};
constexpr Structure kHeader{
    .name = "CheckHeader", .rows = kHeaderRows, .deeper = Deeper::PassOver, .end = Utf8NeedsVersion551};

}  // namespace

bool CheckHeader(const CheckContext& ctx, const HeaderModel& header) {
  HeaderState state;
  bool stopped = false;
  const RunOptions options{.state = &state, .stopped = &stopped};
  const std::string_view label = ctx.text(473);
  if (header.headLine < 0)
    RunEndRules(ctx, kHeader, label, options);
  else
    RunStructure(ctx, kHeader, 0, header.headLine, label, options);
  return stopped;
}

}  // namespace vnt
