// Each structure check started on every line of the input, under every version switch: a check
// never reads outside the table, always returns a line at or after its own, and never hangs.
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
#include "document/LineTable.h"

namespace {

// The sub-structure checks that records call; record checks come from the run's plug points.
constexpr vnt::SubCheck kSubChecks[] = {
    vnt::CheckNoteStructure,       vnt::CheckSourceCitation,       vnt::CheckMultimediaLink,
    vnt::CheckMultimediaLink_5_5,  vnt::CheckChangeDateStructure,  vnt::CheckAddressStructure,
    vnt::CheckAssociationStructure, vnt::CheckPartnerAges,         vnt::CheckSourceRepositoryCitation,
    vnt::CheckFamilyEventDetail,   vnt::Check_LOCNameStructure,    vnt::Check_LOCTypeStructure,
    vnt::Check_LOCPostStructure,   vnt::Check_LOCLinkStructure,    vnt::Check_LOCDemographicStructure,
    vnt::Check_LOCAidnStructure,   vnt::CheckPlaceStructure,
};

constexpr vnt::RecordType kRecordTypes[] = {
    vnt::RecordType::FAM,  vnt::RecordType::INDI, vnt::RecordType::OBJE, vnt::RecordType::NOTE, vnt::RecordType::REPO,
    vnt::RecordType::SOUR, vnt::RecordType::SUBM, vnt::RecordType::SUBN, vnt::RecordType::LOC,
};

// Every check is started on every line, so the table is kept small enough for that to stay quick.
constexpr std::size_t kMaxBytes = 8192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  vnt::fuzz::SetUpOnce();
  vnt::RunConfig config;
  config.CheckBy_5_5_1 = (data[0] & 1) != 0;
  config.CheckAddendum = (data[0] >> 1) % 3;
  const vnt::LineTable lines = vnt::LineTable::FromText(
      std::string(reinterpret_cast<const char*>(data) + 1, std::min(size - 1, kMaxBytes)));
  const vnt::TextList texts = vnt::LanguageStrings();
  vnt::FindingStore store;
  const vnt::CheckContext ctx(lines, config, texts, store);
  const int count = static_cast<int>(lines.size());
  for (int index = 0; index < count; ++index) {
    const int level = ctx.levelAt(index);
    for (const vnt::SubCheck check : kSubChecks) {
      const int last = check(ctx, level, index, "fuzz ");
      if (last < index || last >= count) __builtin_trap();
    }
    for (const vnt::RecordType type : kRecordTypes)
      if (const vnt::RecordCheck check = vnt::RecordCheckFor(type, config)) check(ctx, 0, index, "fuzz ");
  }
  (void)vnt::CheckHeader(ctx, vnt::ScanHeader(lines));
  store.clear();
  return 0;
}
