// Note, source citation, multimedia link, change date and status structures, and the _UID value.
#include "checks/SubStructures.h"

#include <string>

#include "checks/ValueChecks.h"
#include "core/ErrorHandler.h"

namespace vnt {
namespace {

bool IsContinuation(const Walk& walk) { return walk.is("CONT") || walk.is("CONC"); }

// Continuation lines take no sub-lines; anything else is a tag the structure does not name.
void ContinuationOrFallback(Walk& walk) {
  if (IsContinuation(walk)) walk.noSubLines(); else walk.fallback();
}

// A text with each doubled at sign (an escaped "@") removed.
std::string WithoutEscapedAts(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 1 < text.size() && text[i + 1] == '@') { ++i; continue; }
    result += text[i];
  }
  return result;
}

bool IsPointer(std::string_view value) { return !value.empty() && value.front() == '@'; }
bool EndsWithAt(std::string_view value) { value = TrimText(value); return !value.empty() && value.back() == '@'; }

constexpr std::string_view kMediaTypes =
    "audio | book | card | electronic | fiche | film | magazine | manuscript | map | newspaper | photo | "
    "tombstone | video";

// A _PRIM line of a multimedia link: once (583) and only the value "Y" (540, at the link line).
void PrimFlag(Walk& walk, int& primCount) {
  if (++primCount > 1) walk.error(583, "_PRIM");
  if (!IEquals(TrimText(walk.value()), "Y")) walk.errorAtHead(540);
  walk.take();
}

}  // namespace

int CheckNoteStructure(const CheckContext& ctx, int level, int index, std::string_view label) {
  try {
    if (!ctx.hasLine(index)) return index;
    const std::string value = WithoutEscapedAts(TrimText(ctx.valueAt(index)));
    const bool pointer = IsPointer(value);
    if (pointer && !EndsWithAt(value)) ctx.error(label, index, 246);
    Walk walk(ctx, level, index, label);
    while (walk.next()) {
      if (walk.is("SOUR") && !ctx.by551())
        walk.sub(CheckSourceCitation);
      else if (!pointer && IsContinuation(walk))
        walk.noSubLines();
      else
        walk.fallback();
    }
    return walk.last();
  } catch (...) {
    ReportCheckFailure("CheckNoteStructure");
    return index;
  }
}

int CheckSourceCitation(const CheckContext& ctx, int level, int index, std::string_view label) {
  return CheckSourceCitationStructure(ctx, level, index, label, true);
}

int CheckSourceCitationStructure(const CheckContext& ctx, int level, int index, std::string_view label,
                                 bool reportOthers) {
  try {
    if (!ctx.hasLine(index)) return index;
    const std::string_view value = ctx.valueAt(index);
    Walk walk(ctx, level, index, label);
    const auto other = [&](Walk& w) { if (reportOthers) w.fallback(); else w.take(); };

    if (IsPointer(value)) {
      if (!EndsWithAt(value)) ctx.error(label, index, 253);
      int page = 0, even = 0, role = 0, data = 0, date = 0, quay = 0;
      while (walk.next()) {
        if (walk.is("PAGE")) {
          walk.count(page, 1, 254);
          walk.take();
        } else if (walk.is("EVEN")) {
          walk.count(even, 1, 254);
          walk.inner([&](Walk& ev) {
            while (ev.next()) {
              if (ev.is("ROLE")) { ev.count(role, 1, 254); ev.take(); }
              else ev.fallback();
            }
          });
        } else if (walk.is("DATA")) {
          walk.count(data, 1, 254);
          walk.inner([&](Walk& d) {
            while (d.next()) {
              if (d.is("DATE")) {
                if (!CheckDateValue(d.value())) d.error(616);
                d.count(date, 1, 254);
                d.take();
              } else if (d.is("TEXT")) {
                d.inner([](Walk& t) { while (t.next()) ContinuationOrFallback(t); });
              } else {
                d.fallback();
              }
            }
          });
        } else if (walk.is("OBJE")) {
          walk.sub(CheckMultimediaLink);
        } else if (walk.is("NOTE")) {
          walk.sub(CheckNoteStructure);
        } else if (walk.is("QUAY")) {
          walk.count(quay, 1, 254);
          walk.take();
        } else {
          other(walk);
        }
      }
    } else {
      int quay = 0;
      while (walk.next()) {
        if (IsContinuation(walk)) {
          walk.noSubLines();
        } else if (walk.is("TEXT")) {
          walk.inner([](Walk& t) { while (t.next()) ContinuationOrFallback(t); });
        } else if (walk.is("OBJE") && ctx.by551()) {
          walk.sub(CheckMultimediaLink);
        } else if (walk.is("NOTE")) {
          walk.sub(CheckNoteStructure);
        } else if (walk.is("QUAY") && ctx.by551()) {
          if (++quay > 1) walk.error(255);
          walk.take();
        } else {
          other(walk);
        }
      }
    }
    return walk.last();
  } catch (...) {
    ReportCheckFailure("CheckSourceCitationStructure");
    return index;
  }
}

int CheckMultimediaLink(const CheckContext& ctx, int level, int index, std::string_view label) {
  try {
    if (!ctx.hasLine(index)) return index;
    const std::string_view value = ctx.valueAt(index);
    const bool pointer = IsPointer(value);
    if (!pointer && !ctx.by551()) return CheckMultimediaLink_5_5(ctx, level, index, label);

    Walk walk(ctx, level, index, label);
    int prim = 0;
    if (pointer) {
      if (!EndsWithAt(value)) ctx.error(label, index, 241);
      while (walk.next()) {
        if (walk.is("_PRIM")) PrimFlag(walk, prim);
        else walk.fallback();
      }
      return walk.last();
    }

    int titl = 0;
    bool fileSeen = false;
    while (walk.next()) {
      if (walk.is("FILE")) {
        fileSeen = true;
        int forms = 0;
        walk.inner([&](Walk& file) {
          while (file.next()) {
            if (!file.is("FORM")) { file.fallback(); continue; }
            if (++forms > 1) file.error(243);
            int medi = 0;
            file.inner([&](Walk& form) {
              while (form.next()) {
                if (!form.is("MEDI")) { form.fallback(); continue; }
                const std::string_view type = TrimText(form.value());
                if (ctx.addendum() == 0 && !InList(type, kMediaTypes, "|")) form.error(508, type);
                if (++medi > 1) form.error(508, "MEDI");
                form.take();
              }
            });
          }
        });
        if (forms == 0 && !walk.stopped()) walk.errorAtHead(272);
      } else if (walk.is("TITL")) {
        if (++titl > 1) walk.error(583, "TITL");
        walk.take();
      } else if (walk.is("_PRIM") && ctx.addendum() > 0) {
        PrimFlag(walk, prim);
      } else {
        walk.fallback();
      }
    }
    if (!fileSeen && !walk.stopped()) walk.errorAtHead(273);
    return walk.last();
  } catch (...) {
    ReportCheckFailure("CheckMultimediaLink");
    return index;
  }
}

int CheckMultimediaLink_5_5(const CheckContext& ctx, int level, int index, std::string_view label) {
  try {
    if (!ctx.hasLine(index)) return index;
    Walk walk(ctx, level, index, label);
    int form = 0, titl = 0, file = 0;
    while (walk.next()) {
      if (walk.is("FORM")) {
        if (++form > 1) walk.error(328);
        walk.take();
      } else if (walk.is("TITL")) {
        if (++titl > 1) walk.error(583, "TITL");
        walk.take();
      } else if (walk.is("FILE")) {
        if (++file > 1) walk.error(583, "FILE");
        walk.take();
      } else if (walk.is("NOTE")) {
        walk.sub(CheckNoteStructure);
      } else {
        walk.fallback();
      }
    }
    if (!walk.stopped()) {
      if (form == 0) walk.errorAt(walk.last(), 494);
      if (file == 0) walk.errorAt(walk.last(), 495);
    }
    return walk.last();
  } catch (...) {
    ReportCheckFailure("CheckMultimediaLink_5_5");
    return index;
  }
}

int CheckChangeDateStructure(const CheckContext& ctx, int level, int index, std::string_view label) {
  try {
    if (!ctx.hasLine(index)) return index;
    Walk walk(ctx, level, index, label);
    int dates = 0, times = 0;
    while (walk.next()) {
      if (walk.is("DATE")) {
        if (!CheckDateExact(walk.value())) walk.error(160);
        if (++dates > 1) walk.error(159);
        walk.inner([&](Walk& date) {
          while (date.next()) {
            if (!date.is("TIME")) { date.fallback(); continue; }
            const bool valid = CheckTimeValue(date.value());
            if (++times > 1) date.error(161);
            if (!valid) date.error(162);
            date.take();
          }
        });
      } else if (walk.is("NOTE")) {
        walk.sub(CheckNoteStructure);
      } else {
        walk.fallback();
      }
    }
    if (dates == 0 && !walk.stopped()) walk.errorAtHead(163);
    return walk.last();
  } catch (...) {
    ReportCheckFailure("CheckChangeDateStructure");
    return index;
  }
}

int CheckStatusStrukture(const CheckContext& ctx, int level, int index, std::string_view label,
                         SubCheck placeCheck) {
  try {
    if (!ctx.hasLine(index)) return index;
    Walk walk(ctx, level + 1, index, label);  // the lines directly below the _STAT line
    int dates = 0, places = 0;
    while (walk.next()) {
      if (walk.is("DATE")) {
        if (!CheckDateValue(walk.value())) walk.error(512);
        walk.count(dates, 1, 532);
        walk.take();
      } else if (walk.is("PLAC")) {
        walk.count(places, 1, 532);
        if (placeCheck) {
          walk.sub(placeCheck);
        } else {
          int last = walk.index();
          while (ctx.hasLine(last + 1) && ctx.levelAt(last + 1) > walk.level()) ++last;
          walk.setLast(last);
        }
      } else if (walk.is("NOTE")) {
        walk.sub(CheckNoteStructure);
      } else if (walk.is("SOUR")) {
        walk.sub(CheckSourceCitation);
      } else {
        walk.fallback();
      }
    }
    return walk.last();
  } catch (...) {
    ReportCheckFailure("CheckStatusStrukture");
    return index;
  }
}

void UIDCheck(const CheckContext& ctx, std::string_view value, int index) {
  try {
    constexpr std::string_view kArea = "_UID";
    std::size_t characters = 0;
    for (unsigned char c : value)
      if ((c & 0xC0) != 0x80) ++characters;  // UTF-8 lead bytes: one per character
    if (characters != 36) {
      ctx.note(kArea, index, 551);
      return;
    }
    if (value.size() != 36) {  // letters beyond ASCII among the data: never a valid check sum
      ctx.note(kArea, index, 550);
      return;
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
  } catch (...) {
    ReportCurrentException("UIDCheck");
  }
}

}  // namespace vnt
