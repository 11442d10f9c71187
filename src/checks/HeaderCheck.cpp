#include "checks/HeaderCheck.h"

#include <exception>
#include <string>

#include "checks/CheckContext.h"
#include "checks/ValueChecks.h"
#include "core/ErrorHandler.h"
#include "core/TextTable.h"

namespace vnt {

namespace {

template <class LineAt>
int FindHeaderLineBy(std::size_t count, LineAt lineAt) {
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view line = TrimText(lineAt(i));
    if (i == 0) {
      if (IContains(line, "0 HEAD")) return 0;
    } else if (!line.empty() && line.front() == '0' && IEquals(TagOf(line), "HEAD")) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

int FindHeaderLine(const LineTable& lines) {
  return FindHeaderLineBy(lines.size(), [&](std::size_t i) { return lines[i]; });
}

int FindHeaderLine(const CheckContext& ctx) {
  return FindHeaderLineBy(static_cast<std::size_t>(ctx.lineCount()),
                          [&](std::size_t i) { return ctx.line(static_cast<int>(i)); });
}

CharSet ClassifyCharSet(std::string_view text) {
  if (IContains(text, "ANSEL")) return CharSet::Ansel;
  if (text.find(kZeroByteUnicode) != std::string_view::npos) return CharSet::Unicode;
  if (IContains(text, "UNICODE")) return CharSet::Unicode;
  if (IContains(text, "UTF-8")) return CharSet::Utf8;
  if (IContains(text, "ASCII")) return CharSet::Ascii;
  if (IContains(text, "ANSI")) return CharSet::Ansi;
  return CharSet::NotAccepted;
}

int CheckSchemaStructure(const CheckContext& ctx, int level, int index) {
  try {
    if (!ctx.hasLine(index)) return index;
    int i = index;
    for (;;) {
      ++i;
      if (!ctx.hasLine(i)) return i;
      if (LevelOf(ctx.line(i)) != level + 1) return i - 1;
    }
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "GEDCOMStrukturen/CheckSchemaStructure", &e, false);
  } catch (...) {
    ReportCurrentException("GEDCOMStrukturen/CheckSchemaStructure");
  }
  return index;
}

namespace {

// The lines of the address structure below an ADDR line, taken as they stand.
int PassOverDeeper(const CheckContext& ctx, int level, int index) {
  int last = index;
  while (ctx.hasLine(last + 1) && LevelOf(ctx.line(last + 1)) > level) ++last;
  return last;
}

// The state of one header check.
class HeaderCheck {
 public:
  explicit HeaderCheck(const CheckContext& ctx) : ctx_(ctx), label_(ctx.text(473)) {}

  bool Run();

 private:
  std::string_view Line(int i) const { return ctx_.line(i); }
  std::string_view TagAt(int i) const { return TagOf(ctx_.line(i)); }
  int LevelAt(int i) const { return LevelOf(ctx_.line(i)); }

  void Error(int index, int textNo, std::string_view var1 = {}, std::string_view var2 = {}) const {
    ErrorIn(label_, index, textNo, var1, var2);
  }
  void ErrorIn(std::string_view area, int index, int textNo, std::string_view var1 = {},
               std::string_view var2 = {}) const {
    std::string message = WithVars(std::string(ctx_.text(textNo)), var1, var2);
    ctx_.report(area, FindingCategory::Error, index >= 0 ? index + 1 : 0, std::move(message));
  }
  // Counts a tag; beyond `limit` records `textNo` at the current line.
  void Count(int& counter, int limit, int textNo, std::string_view var1, std::string_view var2 = {}) {
    if (++counter > limit) Error(i_, textNo, var1, var2);
  }
  // Next line of a walk over the lines of exactly `childLevel`; false (index left on the last line
  // taken) when the walk ends.
  bool NextChild(int childLevel) {
    if (!ctx_.hasLine(i_ + 1)) return false;
    if (LevelAt(i_ + 1) != childLevel) return false;
    ++i_;
    return true;
  }

  void Gedc();
  void Char();
  void Plac();
  void Note();
  void Sour();
  void Corp();
  void Data();
  void Copr();
  void Date();
  void EndRules();

  const CheckContext& ctx_;
  std::string_view label_;
  int i_ = 0;
  // Level-1 tags.
  int sour_ = 0, dest_ = 0, date_ = 0, subm_ = 0, subn_ = 0, file_ = 0, copr_ = 0, gedc_ = 0,
      char_ = 0, lang_ = 0, plac_ = 0, note_ = 0;
  // Sub-tags.
  int gedcVers_ = 0, gedcForm_ = 0, charVers_ = 0, placForm_ = 0;
  int sourVers_ = 0, sourName_ = 0, sourCorp_ = 0, sourData_ = 0;
  int addr_ = 0, phon_ = 0, email_ = 0, fax_ = 0, www_ = 0;
  int dataDate_ = 0, dataCopr_ = 0, time_ = 0;
  std::string addrValue_;
  std::string declaredVersion_;
  bool utf8_ = false;
  int firstChar_ = -1;
};

bool HeaderCheck::Run() {
  const int header = FindHeaderLine(ctx_);
  if (header >= 0) {
    i_ = header;
    for (;;) {
      ++i_;
      if (ctx_.stopRequested()) return true;
      if (!ctx_.hasLine(i_)) break;
      const std::string_view line = Line(i_);
      const int level = LevelOf(line);
      if (level <= 0) break;
      if (level != 1) continue;  // deeper lines no branch took
      const std::string_view tag = TagOf(line);
      auto once = [&](int& counter) { Count(counter, 1, 472, tag); };
      if (IEquals(tag, "SOUR")) { once(sour_); Sour(); }
      else if (IEquals(tag, "DEST")) once(dest_);
      else if (IEquals(tag, "DATE")) Date();
      else if (IEquals(tag, "SUBM")) once(subm_);
      else if (IEquals(tag, "SUBN")) once(subn_);
      else if (IEquals(tag, "FILE")) once(file_);
      else if (IEquals(tag, "COPR")) once(copr_);
      else if (IEquals(tag, "GEDC")) { once(gedc_); Gedc(); }
      else if (IEquals(tag, "CHAR")) { once(char_); Char(); }
      else if (IEquals(tag, "LANG")) once(lang_);
      else if (IEquals(tag, "PLAC")) { once(plac_); Plac(); }
      else if (IEquals(tag, "NOTE")) { once(note_); Note(); }
      else if (IEquals(tag, "_SCHEMA") && ctx_.addendum() > 0) i_ = CheckSchemaStructure(ctx_, 2, i_);
      else i_ = CheckForIndividualTag(ctx_, 1, i_, label_);
    }
  }
  EndRules();
  return false;
}

void HeaderCheck::Gedc() {
  const int gedcLine = i_;
  const std::string_view enclosing = TagAt(i_);
  // Every deeper line counts as one of GEDC's own (a 5.5.5-style VERS below FORM is a second VERS).
  while (ctx_.hasLine(i_ + 1) && LevelAt(i_ + 1) >= 2) {
    ++i_;
    const std::string_view tag = TagAt(i_);
    if (IEquals(tag, "VERS")) {
      Count(gedcVers_, 1, 474, enclosing, tag);
      if (gedcVers_ == 1) declaredVersion_ = std::string(TrimText(NthField(Line(i_), "VERS ", 2)));
    } else if (IEquals(tag, "FORM")) {
      Count(gedcForm_, 1, 474, enclosing, tag);
    } else {
      i_ = CheckForIndividualTag(ctx_, 2, i_, label_);
    }
  }
  if (gedcVers_ == 0) Error(gedcLine, 476);
  if (gedcForm_ == 0) Error(gedcLine, 477);
}

void HeaderCheck::Char() {
  if (char_ == 1) firstChar_ = i_;
  const std::string_view enclosing = TagAt(i_);
  const std::string_view line = Line(i_);
  const std::string_view value = ValueOf(line);
  switch (ClassifyCharSet(value)) {
    case CharSet::Utf8: utf8_ = true; break;
    case CharSet::Ansi: ErrorIn(ctx_.text(308), i_, 314); break;
    case CharSet::NotAccepted: ErrorIn(ctx_.text(308), i_, 315, NthField(line, "CHAR ", 2)); break;
    default: break;
  }
  while (NextChild(2)) {
    const std::string_view tag = TagAt(i_);
    if (IEquals(tag, "VERS")) Count(charVers_, 1, 474, enclosing, tag);
    else i_ = CheckForIndividualTag(ctx_, 2, i_, label_);
  }
}

void HeaderCheck::Plac() {
  const int placLine = i_;
  const std::string_view enclosing = TagAt(i_);
  while (NextChild(2)) {
    const std::string_view tag = TagAt(i_);
    if (IEquals(tag, "FORM")) Count(placForm_, 1, 474, enclosing, tag);
    else i_ = CheckForIndividualTag(ctx_, 2, i_, label_);
  }
  if (placForm_ == 0) Error(placLine, 478);
}

void HeaderCheck::Note() {
  while (NextChild(2)) {
    const std::string_view tag = TagAt(i_);
    if (IEquals(tag, "CONT") || IEquals(tag, "CONC"))
      i_ = CheckUnterstrukturUnzulaessig(ctx_, label_, 2, tag, i_);
    else if (ctx_.addendum() > 0)
      ErrorIn(ctx_.text(534), i_, 535);
    else
      i_ = CheckForIndividualTag(ctx_, 2, i_, label_);
  }
}

void HeaderCheck::Sour() {
  const std::string_view enclosing = TagAt(i_);
  if (NthField(Line(i_), " SOUR ", 2).find(' ') != std::string_view::npos) Error(i_, 569);
  while (NextChild(2)) {
    const std::string_view tag = TagAt(i_);
    if (IEquals(tag, "VERS")) Count(sourVers_, 1, 474, enclosing, tag);
    else if (IEquals(tag, "NAME")) Count(sourName_, 1, 474, enclosing, tag);
    else if (IEquals(tag, "CORP")) { Count(sourCorp_, 1, 474, enclosing, tag); Corp(); }
    else if (IEquals(tag, "DATA")) { Count(sourData_, 1, 472, tag); Data(); }
    else i_ = CheckForIndividualTag(ctx_, 2, i_, label_);
  }
}

void HeaderCheck::Corp() {
  const std::string_view corp = TagAt(i_);
  const bool by551 = ctx_.by551();
  while (NextChild(3)) {
    const std::string_view tag = TagAt(i_);
    if (IEquals(tag, "ADDR")) {
      addrValue_ = std::string(TrimText(NthField(Line(i_), tag, 2)));
      // The corporation has one address: a second ADDR line is reported as such.
      Count(addr_, 1, 474, corp, tag);
      i_ = PassOverDeeper(ctx_, 3, i_);
    } else if (IEquals(tag, "PHON")) {
      Count(phon_, 3, 239, tag);
    } else if (by551 && IEquals(tag, "EMAIL")) {
      Count(email_, 3, 239, tag);
    } else if (by551 && IEquals(tag, "FAX")) {
      Count(fax_, 3, 239, tag);
    } else if (by551 && IEquals(tag, "WWW")) {
      Count(www_, 3, 239, tag);
    } else {
      i_ = CheckForIndividualTag(ctx_, 3, i_, label_);
    }
  }
  if (ctx_.addendum() != 0) return;
  const bool addressMissing = addr_ == 0 || (addr_ == 1 && addrValue_.empty());
  if (!addressMissing) return;
  if (phon_ > 0) Error(i_, 536, "PHON");
  if (by551) {
    if (email_ > 0) Error(i_, 536, "EMAIL");
    if (fax_ > 0) Error(i_, 536, "FAX");
    if (www_ > 0) Error(i_, 536, "WWW");
  }
}

void HeaderCheck::Data() {
  const std::string_view data = TagAt(i_);
  while (NextChild(3)) {
    const std::string_view tag = TagAt(i_);
    if (IEquals(tag, "DATE")) {
      if (!CheckDateExact(NthField(Line(i_), " DATE ", 2))) Error(i_, 514);
      Count(dataDate_, 3, 475, data, tag);
    } else if (IEquals(tag, "COPR")) {
      Count(dataCopr_, 3, 475, data, tag);
      Copr();
    } else {
      i_ = CheckForIndividualTag(ctx_, 3, i_, label_);
    }
  }
}

void HeaderCheck::Copr() {
  while (NextChild(4)) {
    const std::string_view tag = TagAt(i_);
    if (IEquals(tag, "CONT") || IEquals(tag, "CONC")) {
      if (!ctx_.by551()) Error(i_, 326);
      i_ = CheckUnterstrukturUnzulaessig(ctx_, label_, 4, tag, i_);
    } else {
      i_ = CheckForIndividualTag(ctx_, 4, i_, label_);
    }
  }
}

void HeaderCheck::Date() {
  const std::string_view enclosing = TagAt(i_);
  if (!CheckDateExact(NthField(Line(i_), " DATE ", 2))) Error(i_, 515);
  Count(date_, 1, 472, enclosing);
  while (NextChild(2)) {
    const std::string_view tag = TagAt(i_);
    if (IEquals(tag, "TIME")) Count(time_, 1, 474, enclosing, tag);
    else i_ = CheckForIndividualTag(ctx_, 2, i_, label_);
  }
}

void HeaderCheck::EndRules() {
  if (subm_ == 0) Error(-1, 479);
  if (char_ == 0) Error(-1, 480);
  if (gedc_ == 0) Error(-1, 481);
  if (declaredVersion_ != "5.5.1" && declaredVersion_ != "5.5.5" && utf8_) ErrorIn(ctx_.text(308), firstChar_, 431);
}

}  // namespace

bool CheckHeader(const CheckContext& ctx) {
  try {
    HeaderCheck check(ctx);
    return check.Run();
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "GEDCOMStrukturen/CheckHeader", &e, false);
  } catch (...) {
    ReportCurrentException("GEDCOMStrukturen/CheckHeader");
  }
  return false;
}

}  // namespace vnt
