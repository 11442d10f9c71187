// Note, source citation, multimedia link, change date and status structures, and the _UID value.
#include "checks/SubStructures.h"

#include "checks/ValueChecks.h"
#include "core/ErrorHandler.h"

namespace vnt {
namespace {

using namespace grammar;


// A note's value with every doubled at sign (an escaped "@") removed, read without a copy: whether
// it begins with "@" (the pointer form) and whether it ends with "@".
struct NoteValue {
  bool pointer = false;  // its first character is "@"
  bool closed = false;   // its last character other than white space is "@"
};
NoteValue ReadNoteValue(std::string_view value) {
  NoteValue note;
  bool first = true;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '@' && i + 1 < value.size() && value[i + 1] == '@') { ++i; continue; }
    if (first) note.pointer = value[i] == '@';
    first = false;
    if (!IsWhite(value[i])) note.closed = value[i] == '@';
  }
  return note;
}
bool NotePointerClosed(std::string_view value) { return ReadNoteValue(value).closed; }

bool IsY(std::string_view value) { return IEquals(value, "Y"); }

// Continuation lines take no sub-lines.
constexpr Row kContinuationRows[] = {
    row("CONT", noSubLines()),
    row("CONC", noSubLines()),
};
constexpr Structure kContinuations{.rows = kContinuationRows};

// ---------------------------------------------------------------------------------------------
// Note structure: a pointer, or a text with CONT/CONC; SOUR below it under GEDCOM 5.5 only.

constexpr Row kNotePointerRows[] = {
    rowIf(Only55, "SOUR", sub(CheckSourceCitation)),
};
constexpr Step kNotePointerHead[] = {valid(NotePointerClosed, 246, Fill::Nothing, ValueForm::Trimmed)};
constexpr Structure kNotePointer{.name = "CheckNoteStructure", .rows = kNotePointerRows, .head = kNotePointerHead};

constexpr Row kNoteTextRows[] = {
    rowIf(Only55, "SOUR", sub(CheckSourceCitation)),
    row("CONT", noSubLines()),
    row("CONC", noSubLines()),
};
constexpr Structure kNoteText{.name = "CheckNoteStructure", .rows = kNoteTextRows};

// ---------------------------------------------------------------------------------------------
// Source citation: the pointer form and the text form (source description).

constexpr Row kEvenRows[] = {
    row("ROLE", once(254)),  // one ROLE count for the whole citation
};
constexpr Structure kEven{.rows = kEvenRows};

constexpr Row kCitationDataRows[] = {
    row("DATE", valid(CheckDateValue, 616), once(254)),  // one DATE count for the whole citation
    row("TEXT", children(kContinuations)),
};
constexpr Structure kCitationData{.rows = kCitationDataRows};

constexpr Row kCitationPointerRows[] = {
    row("PAGE", once(254)),
    row("EVEN", once(254), children(kEven)),
    row("DATA", once(254), children(kCitationData)),
    row("OBJE", sub(CheckMultimediaLink)),
    row("NOTE", sub(CheckNoteStructure)),
    row("QUAY", once(254)),
};
constexpr Step kCitationPointerHead[] = {valid(EndsWithAt, 253, Fill::Nothing, ValueForm::Trimmed)};
constexpr Structure kCitationPointer{
    .name = "CheckSourceCitationStructure", .rows = kCitationPointerRows, .head = kCitationPointerHead};

constexpr Row kCitationTextRows[] = {
    row("CONT", noSubLines()),
    row("CONC", noSubLines()),
    row("TEXT", children(kContinuations)),
    rowIf(Only551, "OBJE", sub(CheckMultimediaLink)),
    row("NOTE", sub(CheckNoteStructure)),
    rowIf(Only551, "QUAY", once(255, Fill::Nothing)),
};
constexpr Structure kCitationText{.name = "CheckSourceCitationStructure", .rows = kCitationTextRows};

// ---------------------------------------------------------------------------------------------
// Multimedia link: a pointer with _PRIM; embedded by 5.5.1 (FILE with FORM and MEDI, TITL, _PRIM
// with the addendum) or by 5.5 (FORM, TITL, FILE, NOTE).

// _PRIM: once, and only the value "Y" (reported at the link line).
constexpr Row kPrim = row("_PRIM", withName("_PRIM", once(583)), valid(IsY, 540, Fill::Nothing, ValueForm::Trimmed, At::Own));

constexpr Row kLinkPointerRows[] = {kPrim};
constexpr Step kLinkPointerHead[] = {valid(EndsWithAt, 241, Fill::Nothing, ValueForm::Trimmed)};
constexpr Structure kLinkPointer{.name = "CheckMultimediaLink", .rows = kLinkPointerRows, .head = kLinkPointerHead};

constexpr Row kMediaRows[] = {
    row("MEDI", onlyIf(WithoutAddendum, valid(IsMediaType, 508, Fill::Value, ValueForm::Trimmed)),
        withName("MEDI", once(508))),
};
constexpr Structure kMedia{.rows = kMediaRows, .fresh = true};  // MEDI counted per FORM

constexpr Row kFileRows[] = {
    row("FORM", once(243, Fill::Nothing), children(kMedia), required(272, At::Structure)),
};
constexpr Structure kFile{.rows = kFileRows, .fresh = true};  // FORM counted per FILE

constexpr Row kLinkEmbeddedRows[] = {
    row("FILE", children(kFile), required(273)),
    row("TITL", withName("TITL", once(583))),
    onlyIf(WithAddendum, kPrim),
};
constexpr Structure kLinkEmbedded{.name = "CheckMultimediaLink", .rows = kLinkEmbeddedRows};

constexpr Row kLink55Rows[] = {
    row("FORM", once(328, Fill::Nothing), required(494, At::Last)),
    row("TITL", withName("TITL", once(583))),
    row("FILE", withName("FILE", once(583)), required(495, At::Last)),
    row("NOTE", sub(CheckNoteStructure)),
};
constexpr Structure kLink55{.name = "CheckMultimediaLink_5_5", .rows = kLink55Rows};

// ---------------------------------------------------------------------------------------------
// Change date and the GEDCOM-L status block.

constexpr Row kTimeRows[] = {
    row("TIME", once(161, Fill::Nothing), valid(CheckTimeValue, 162)),  // one TIME count for the change date
};
constexpr Structure kTimes{.rows = kTimeRows};

constexpr Row kChangeDateRows[] = {
    row("DATE", valid(CheckDateExact, 160), once(159, Fill::Nothing), children(kTimes), required(163)),
    row("NOTE", sub(CheckNoteStructure)),
};
constexpr Structure kChangeDate{.name = "CheckChangeDateStructure", .rows = kChangeDateRows};

// The place check is the caller's (the place structure by default); without one the place's lines
// are passed over.
void StatusPlace(Walk& walk) {
  if (const SubCheck place = walk.state<const SubCheck>()) walk.sub(place); else walk.passOver();
}

constexpr Row kStatusRows[] = {
    row("DATE", valid(CheckDateValue, 512), once(532)),
    row("PLAC", once(532), custom(StatusPlace)),
    row("NOTE", sub(CheckNoteStructure)),
    row("SOUR", sub(CheckSourceCitation)),
};
constexpr Structure kStatus{.name = "CheckStatusStructure", .rows = kStatusRows};

}  // namespace

LineIndex CheckNoteStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  const bool pointer = ReadNoteValue(TrimText(ctx.valueAt(index))).pointer;
  return RunStructure(ctx, pointer ? kNotePointer : kNoteText, level, index, label);
}

LineIndex CheckSourceCitation(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  return CheckSourceCitationStructure(ctx, level, index, label, true);
}

LineIndex CheckSourceCitationStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                                       bool reportOthers) {
  const bool pointer = IsPointer(ctx.valueAt(index));
  return RunStructure(ctx, pointer ? kCitationPointer : kCitationText, level, index, label,
                      {.reportOthers = reportOthers});
}

LineIndex CheckMultimediaLink(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  const bool pointer = IsPointer(ctx.valueAt(index));
  return RunStructure(ctx, pointer ? kLinkPointer : (ctx.by551() ? kLinkEmbedded : kLink55), level, index, label);
}

LineIndex CheckMultimediaLink_5_5(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  return RunStructure(ctx, kLink55, level, index, label);
}

LineIndex CheckChangeDateStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  return RunStructure(ctx, kChangeDate, level, index, label);
}

LineIndex CheckStatusStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                               SubCheck placeCheck) {
  // The block is the lines directly below the _STAT line, whose level is level + 1.
  return RunStructure(ctx, kStatus, level + 1, index, label, {.state = const_cast<SubCheck*>(&placeCheck)});
}

void UIDCheck(const CheckContext& ctx, std::string_view value, LineIndex index) {
  CatchAll([] { ReportCurrentException("UIDCheck"); }, 0, [&] {
    constexpr std::string_view kArea = "_UID";
    std::size_t characters = 0;
    for (unsigned char c : value)
      if ((c & 0xC0) != 0x80) ++characters;  // UTF-8 lead bytes: one per character
    if (characters != 36) {
      ctx.note(kArea, index, 551);
      return 0;
    }
    if (value.size() != 36) {  // letters beyond ASCII among the data: never a valid check sum
      ctx.note(kArea, index, 550);
      return 0;
    }
    const auto hex = [](char c) -> unsigned {
      if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
      c = AsciiUpper(c);
      if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
      return 0;  // not a hexadecimal digit: some value, the comparison decides
    };
    unsigned a = 0, s = 0;
    for (std::size_t i = 0; i < 16; ++i) {
      a += hex(value[2 * i]) * 16 + hex(value[2 * i + 1]);
      s += a;
    }
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    const char expected[4] = {kDigits[(a >> 4) & 0xF], kDigits[a & 0xF], kDigits[(s >> 4) & 0xF], kDigits[s & 0xF]};
    if (!IEquals(value.substr(32), std::string_view(expected, 4))) ctx.note(kArea, index, 550);
    return 0;
  });
}

}  // namespace vnt
