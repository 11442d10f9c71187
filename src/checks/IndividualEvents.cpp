// The events and attributes of an individual, and the detail lines that only individuals have.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "checks/EventDetail.h"
#include "checks/IndividualChecks.h"
#include "checks/PlaceStructure.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

using namespace grammar;

// How the text behind an event's tag is judged.
enum class EventValue : std::uint8_t {
  YesFrom551,  // 5.5.1: empty or "Y"; 5.5: empty (birth, christening, death)
  YesIn55,     // 5.5: empty or "Y"; 5.5.1: empty (every other event)
  FreeText,    // EVEN: free text with the addendum, else none
};

// Tags that share one value rule. Places left over in the array hold empty views, which a lookup
// has to skip.
struct EventGroup {
  std::array<std::string_view, 4> tags;
  EventValue rule;
  bool passesTag;  // the detail check learns the event's tag
};

// Each tag stands in one group only, so the order of the groups decides nothing. BARM, BASM and
// BLES pass their tag although DetailFor has no rows of their own for them: they get the plain
// rows, and the tag still reaches CheckEventDetail through HandOver.
constexpr std::array<EventGroup, 10> kEventGroups{{
    {{"BIRT", "CHR"}, EventValue::YesFrom551, true},
    {{"DEAT"}, EventValue::YesFrom551, false},
    {{"BURI", "CREM"}, EventValue::YesIn55, false},
    {{"ADOP"}, EventValue::YesIn55, true},
    {{"BAPM", "BARM", "BASM", "BLES"}, EventValue::YesIn55, true},
    {{"CHRA", "CONF", "FCOM", "ORDN"}, EventValue::YesIn55, false},
    {{"NATU", "EMIG", "IMMI"}, EventValue::YesIn55, false},
    {{"CENS", "PROB", "WILL"}, EventValue::YesIn55, false},
    {{"GRAD", "RETI"}, EventValue::YesIn55, false},
    {{"EVEN"}, EventValue::FreeText, false},
}};

// Gives a pointer into the static table, or nullptr when the tag is no individual event. Without
// the test for empty entries an empty tag would match the unused places of a group, such as the
// three behind DEAT.
const EventGroup* EventGroupOf(std::string_view tag) {
  for (const EventGroup& group : kEventGroups)
    for (std::string_view entry : group.tags)
      if (!entry.empty() && IEquals(entry, tag)) return &group;
  return nullptr;
}

// The finding for the text behind an event's tag, 0 for none.
int EventValueText(const CheckContext& ctx, EventValue rule, std::string_view value) {
  // A value of blanks alone therefore counts as empty under both "Y" rules, while "Y" with a blank
  // behind it is not "Y" and gets a finding.
  const std::string_view text = TrimLeft(value);  // trailing blanks stay
  const bool yes = IEquals(text, "Y");
  switch (rule) {
    case EventValue::YesFrom551:
      // "BIRT Y" passes in a run by 5.5.1, and "BIRT yes" gives 198 there. By 5.5 both give 201,
      // since that rule then allows no text.
      if (text.empty() || (yes && ctx.by551())) return 0;
      return ctx.by551() ? 198 : 201;
    case EventValue::YesIn55:
      // The mirror image of the case above: "BURI Y" passes by 5.5 and gives 201 by 5.5.1, while
      // "BURI yes" gives 198 by 5.5.
      if (text.empty() || (yes && !ctx.by551())) return 0;
      return ctx.by551() ? 201 : 198;
    case EventValue::FreeText:
      // Tests the value as it came, not the trimmed text, so blanks alone count as text here.
      return value.empty() || ctx.addendum() > 0 ? 0 : 201;
  }
  return 0;
}

// The attributes and the event tag their detail check learns.
struct Attribute {
  std::string_view tag;
  std::string_view eventTag;
  // Null when the attribute holds in every run; otherwise it is asked with the run's
  // configuration.
  Condition when;
};
constexpr std::array<Attribute, 14> kAttributes{{
    {"CAST", {}, nullptr}, {"DSCR", {}, nullptr}, {"EDUC", {}, nullptr}, {"IDNO", "IDNO", nullptr},
    {"NATI", {}, nullptr}, {"NCHI", {}, nullptr}, {"NMR", {}, nullptr},  {"OCCU", {}, nullptr},
    {"PROP", {}, nullptr}, {"RELI", {}, nullptr}, {"RESI", {}, nullptr}, {"SSN", {}, nullptr},
    {"TITL", {}, nullptr}, {"FACT", "FACT", Only551},
}};

// Finds an attribute that holds in this run. FACT in a run by 5.5 gives nullptr like an unknown
// tag, so the found flag stays unset and the record check goes on to the ordinances and its
// fallback.
const Attribute* AttributeOf(std::string_view tag, const RunConfig& config) {
  for (const Attribute& a : kAttributes)
    if (IEquals(a.tag, tag)) return !a.when || a.when(config) ? &a : nullptr;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The detail lines of an individual's event, by the event. The rows take the lines up to the first
// other one, which hands itself and the rest of the structure to the shared event detail.

std::string_view EventTag(const Walk& walk) { return walk.state<const std::string_view>(); }

// Passes the index of the current line itself, because CheckEventDetail starts with the first
// detail line. Setting the last line to its result keeps the walk from visiting the lines it has
// handled again.
void HandOver(Walk& walk) {
  walk.setLast(CheckEventDetail(walk.ctx(), walk.headLevel(), walk.index(), walk.label(),
                                EventOwner{true, false, EventTag(walk)}, CheckPlaceStructure));
}

void SecondGodparent(Walk& walk) {
  // Every _GODP after the first gets the finding, but only with addendum value 2; with another
  // value the line may repeat.
  if (walk.rowCount() > 1 && walk.addendum() == 2) walk.error(582, EventTag(walk));
}

void FamilyLink(Walk& walk) { EventFamilyLink(walk, EventTag(walk)); }

// "@I1@" is a link and fails; "@I1" and an empty value pass. The test for empty must come first,
// as front() and back() need at least one character.
bool IsNoLink(std::string_view value) { return !(!value.empty() && value.front() == '@' && value.back() == '@'); }
constexpr Row kAge = rowIf(Only551, "AGE", once(197, Fill::Nothing), custom(AgeLine));
constexpr Row kGodparent = rowIf(WithAddendum, "_GODP",
                                 inArea(290, valid(IsNoLink, 537, Fill::Nothing, ValueForm::SplitOnTag)),
                                 custom(SecondGodparent));
constexpr Row kFamily = row("FAMC", custom(FamilyLink));
// Matches every tag, so it has to stay the last row of each table: a row behind it would never be
// reached. AGE is thus judged here only while no other line has come before it.
constexpr Row kOther = row(kAnyTag, custom(HandOver));

// A FAMC or _GODP below an event with these rows falls to kOther and is left to the shared event
// detail.
constexpr Row kPlainRows[] = {kAge, kOther};
constexpr Row kBirthRows[] = {kAge, kFamily, kOther};
constexpr Row kChristeningRows[] = {kAge, kGodparent, kFamily, kOther};
constexpr Row kAdoptionRows[] = {kAge, kFamily, kOther};
constexpr Row kBaptismRows[] = {kAge, kGodparent, kOther};

constexpr Structure DetailOf(std::span<const Row> rows) {
  return Structure{.name = "CheckIndividualEventDetail", .rows = rows};
}
constexpr Structure kPlainDetail = DetailOf(kPlainRows);
constexpr Structure kBirthDetail = DetailOf(kBirthRows);
constexpr Structure kChristeningDetail = DetailOf(kChristeningRows);
constexpr Structure kAdoptionDetail = DetailOf(kAdoptionRows);
constexpr Structure kBaptismDetail = DetailOf(kBaptismRows);

// An empty tag, or one without rows of its own, gets the plain rows. The result refers to a static
// structure, so it stays valid after the call.
const Structure& DetailFor(std::string_view eventTag) {
  if (IEquals(eventTag, "BIRT")) return kBirthDetail;
  if (IEquals(eventTag, "CHR")) return kChristeningDetail;
  if (IEquals(eventTag, "ADOP")) return kAdoptionDetail;
  if (IEquals(eventTag, "BAPM")) return kBaptismDetail;
  return kPlainDetail;
}

// ---------------------------------------------------------------------------------------------
// A description: its continuation lines first, then its event detail.

void DescriptionDetail(Walk& walk) {
  // CheckIndividualEventDetail starts with the line after the index it gets, hence the - 1: with
  // the first other line at 12 it is given 11 and starts at 12.
  walk.setLast(CheckIndividualEventDetail(walk.ctx(), walk.headLevel(), walk.index() - 1, walk.label(), {}));
}
constexpr Row kDescriptionRows[] = {
    row("CONT", noSubLines()),
    row("CONC", noSubLines()),
    row(kAnyTag, custom(DescriptionDetail)),
};
constexpr Structure kDescription{.name = "CheckIndividualAttributeStructure", .rows = kDescriptionRows};

}  // namespace

LineIndex CheckIndividualEventStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                                        IndividualScratch& scratch) {
  if (!ctx.hasLine(index)) return index;
  return Guarded("CheckIndividualEventStructure", index, [&] {
    // A line at another level is not taken: the index before it is returned and the flag stays as
    // it was.
    if (ctx.levelAt(index) != level + 1) return index - 1;
    const std::string_view tag = ctx.tagAt(index);
    const EventGroup* group = EventGroupOf(tag);
    if (!group) return index;
    // The caller clears this flag before the call and reads it afterwards. The returned index
    // cannot tell the cases apart, because an event without lines below it also ends at `index`.
    scratch.FoundIndividualEvent = true;
    if (const int text = EventValueText(ctx, group->rule, ctx.valueAt(index))) ctx.error(label, index, text, tag);
    return CheckIndividualEventDetail(ctx, level + 1, index, label, group->passesTag ? tag : std::string_view{});
  });
}

LineIndex CheckIndividualEventDetail(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                                     std::string_view eventTag) {
  // The walk holds only the address of the parameter, which lives until RunStructure returns;
  // EventTag reads it back as the same type.
  return RunStructure(ctx, DetailFor(eventTag), level, index, label, RunOptions{.state = &eventTag});
}

LineIndex CheckIndividualAttributeStructure(const CheckContext& ctx, int level, LineIndex index,
                                            std::string_view label, IndividualScratch& scratch) {
  if (!ctx.hasLine(index)) return index;
  return Guarded("CheckIndividualAttributeStructure", index, [&] {
    if (ctx.levelAt(index) != level + 1) return index - 1;
    const std::string_view tag = ctx.tagAt(index);
    const Attribute* attribute = AttributeOf(tag, ctx.config());
    if (!attribute) return index;
    scratch.FoundIndividualAttribute = true;
    // Text behind RESI is a finding only without the addendum; in that case the version of the run
    // makes no difference.
    if (IEquals(tag, "RESI") && !ctx.valueAt(index).empty() && ctx.addendum() == 0) ctx.error(label, index, 182);
    // DSCR first walks its continuation lines; the first other line leads through
    // DescriptionDetail to the same detail check as below, with an empty event tag.
    if (IEquals(tag, "DSCR")) return RunStructure(ctx, kDescription, level + 1, index, label);
    return CheckIndividualEventDetail(ctx, level + 1, index, label, attribute->eventTag);
  });
}

}  // namespace vnt
