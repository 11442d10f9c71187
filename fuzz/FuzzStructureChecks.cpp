// The structure checks on the input, started where the program starts them. The first byte holds
// the version switches (bit 0: GEDCOM 5.5.1, bits 1-2: addendum release) and, in bits 3-7, what
// is checked: 0 the header and every record from its level-0 line with its type's check, as a run
// does; 1 to 17 one sub-structure check, started on every line of level 1 or deeper that carries
// a tag the program hands it. A check never reads outside the table, never hangs, and a
// sub-structure check returns a line at or after its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "analysis/AnalysisRun.h"
#include "checks/CheckContext.h"
#include "checks/EventDetail.h"
#include "checks/HeaderCheck.h"
#include "checks/PlaceStructure.h"
#include "checks/RecordChecks.h"
#include "checks/SubStructures.h"
#include "core/Findings.h"
#include "core/TextOps.h"
#include "document/LineTable.h"

namespace {

// A sub-structure check and the tags of the lines the records hand it (blank-separated; none:
// every line, as for the detail of a family event, whose tag the detail does not read).
struct SubCheckStart {
  vnt::SubCheck check;
  std::string_view tags;
};

constexpr SubCheckStart kSubChecks[] = {
    {vnt::CheckNoteStructure, "NOTE"},
    {vnt::CheckSourceCitation, "SOUR"},
    {vnt::CheckMultimediaLink, "OBJE"},
    {vnt::CheckMultimediaLink_5_5, "OBJE"},
    {vnt::CheckChangeDateStructure, "CHAN"},
    {vnt::CheckAddressStructure, "ADDR"},
    {vnt::CheckAssociationStructure, "ASSO _ASSO"},
    {vnt::CheckPartnerAges, "HUSB WIFE"},
    {vnt::CheckSourceRepositoryCitation, "REPO"},
    {vnt::CheckFamilyEventDetail, ""},
    {vnt::Check_LOCNameStructure, "NAME"},
    {vnt::Check_LOCTypeStructure, "TYPE"},
    {vnt::Check_LOCPostStructure, "_POST"},
    {vnt::Check_LOCLinkStructure, "_LOC"},
    {vnt::Check_LOCDemographicStructure, "_DMGD"},
    {vnt::Check_LOCAidnStructure, "_AIDN"},
    {vnt::CheckPlaceStructure, "PLAC"},
};
constexpr int kChoices = 1 + static_cast<int>(std::size(kSubChecks));

constexpr vnt::RecordType kRecordTypes[] = {
    vnt::RecordType::FAM,  vnt::RecordType::INDI, vnt::RecordType::OBJE, vnt::RecordType::NOTE, vnt::RecordType::REPO,
    vnt::RecordType::SOUR, vnt::RecordType::SUBM, vnt::RecordType::SUBN, vnt::RecordType::LOC,
};

// A sub-structure check started on nested lines of its own tag walks their lines again, so the
// table is kept small enough for that to stay quick.
constexpr std::size_t kMaxBytes = 8192;

bool carriesTag(std::string_view tags, std::string_view tag) {
  if (tags.empty()) return true;
  for (std::size_t start = 0; start < tags.size();) {
    const std::size_t end = std::min(tags.find(' ', start), tags.size());
    if (vnt::IEquals(tags.substr(start, end - start), tag)) return true;
    start = end + 1;
  }
  return false;
}

// As a run does: the header, then each record's level-0 line handed to its type's check; the
// location records only under the addendum, and only the first submission record.
void checkRecords(const vnt::CheckContext& ctx, const vnt::LineTable& lines, const vnt::RunConfig& config) {
  (void)vnt::CheckHeader(ctx, vnt::ScanHeader(lines));
  const vnt::RunRecordIndex::StartLines starts = vnt::RunRecordIndex::StartLinesOf(lines);
  for (const vnt::RecordType type : kRecordTypes) {
    if (type == vnt::RecordType::LOC && config.CheckAddendum <= 0) continue;
    const vnt::RecordCheck check = vnt::RecordCheckFor(type, config);
    if (!check) continue;
    for (const vnt::LineIndex index : starts[static_cast<std::size_t>(type)]) {
      check(ctx, 0, index, "fuzz ");
      if (type == vnt::RecordType::SUBN) break;
    }
  }
}

void checkSubStructures(const vnt::CheckContext& ctx, const SubCheckStart& start) {
  const vnt::LineIndex count = ctx.lineCount();
  for (vnt::LineIndex index = 0; index < count; ++index) {
    const int level = ctx.levelAt(index);
    if (level < 1 || !carriesTag(start.tags, ctx.tagAt(index))) continue;
    const vnt::LineIndex last = start.check(ctx, level, index, "fuzz ");
    if (last < index || last >= count) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  vnt::fuzz::SetUpOnce();
  vnt::RunConfig config;
  config.CheckBy_5_5_1 = (data[0] & 1) != 0;
  config.CheckAddendum = ((data[0] >> 1) & 3) % 3;
  const int choice = (data[0] >> 3) % kChoices;
  const vnt::LineTable lines = vnt::LineTable::FromText(
      std::string(reinterpret_cast<const char*>(data) + 1, std::min(size - 1, kMaxBytes)));
  vnt::FindingStore store;
  const vnt::CheckContext ctx(lines, config, vnt::LanguageStrings(), store);
  if (choice == 0) checkRecords(ctx, lines, config);
  else checkSubStructures(ctx, kSubChecks[choice - 1]);
  return 0;
}
