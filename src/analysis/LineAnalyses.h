#pragma once
// The analyses of single lines and of the header that every run makes beside the record checks:
// characters and "@" signs, the declared encoding, user-defined tags, long lines and tags without
// data, the header's source and submitter. Each reads only the context's line snapshot, records
// through the context and reports on its progress slot; none keeps anything between runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/AnalysisFrame.h"
#include "checks/CheckContext.h"
#include "core/TextOps.h"
#include "document/BadByteMarks.h"

namespace vnt {

// Line helpers of these analyses.
// Whether `tag` is one of `list`, a whole entry, letter case ignored.
template <std::size_t N>
bool IsOneOf(std::string_view tag, const std::string_view (&list)[N]) {
  for (std::string_view entry : list)
    if (IEquals(tag, entry)) return true;
  return false;
}
// The text after the first " word " of `line` (letter case ignored) up to the next " word " or the
// end; empty when there is none.
std::string_view ValueForWord(std::string_view line, std::string_view word);
// Field 2 of `line` after every two blanks in a row were made one (left to right): the text after
// the first one or two blanks up to the next blank; empty when the first blanks are three or more.
std::string_view CollapsedField2(std::string_view line);

// The area under which a line-level analysis reports the lines of a record: the text of the
// record type followed by the identifier field; the header's text alone. `recordTag` must be the
// record tag as a whole (letter case ignored).
std::string RecordArea(const CheckContext& ctx, std::string_view idField, std::string_view recordTag);

// Control characters, tabs, level jumps, the form of identifiers and pointers, undoubled "@".
void AnalyseAtSigns(const CheckContext& ctx, ProgressSlot& slot);
// Lines that are not well-formed UTF-8, or in which the load met bytes that are not valid in the
// file's declared encoding (`marks`); with `utf8AgainstCharValue` (the load read the file as UTF-8
// although its CHAR value names another encoding or none) also every line outside ASCII.
void AnalyseEncoding(const CheckContext& ctx, ProgressSlot& slot, const BadByteMarks& marks,
                     bool utf8AgainstCharValue = false);
// Lines with user-defined tags; under the addendum its own tags pass and "_UID" must be on level 1.
void AnalyseIndividualTags(const CheckContext& ctx, ProgressSlot& slot);
// Lines over 255 characters and tags that carry neither a value nor a substructure.
void AnalyseNoData(const CheckContext& ctx, ProgressSlot& slot);
// A first record without a "1 SOUR" line; the progress runs over the `sourRecords` SOUR records.
void AnalyseHeaderSource(const CheckContext& ctx, ProgressSlot& slot, std::int64_t sourRecords);
// A first record without a "1 SUBM" line.
void AnalyseHeaderSubmitter(const CheckContext& ctx, ProgressSlot& slot);

}  // namespace vnt
