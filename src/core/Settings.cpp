/*
 * Fills the global colour arrays and window rectangles with their defaults and derives the level
 * shades from a base colour. Two tables are joined by record tag: one leads from a tag to its
 * global array, the other from a tag to its default colour, so a default is applied by looking the
 * array up by tag. Both the startup defaults and the preset sets end in the same shade derivation.
 */
#include "core/Settings.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/Ansel.h"
#include "core/ErrorHandler.h"
#include "core/TextOps.h"


namespace vnt {
namespace {

// Clamps while the value is still wide, so the narrowing to int loses nothing: 275 becomes 255 and
// -5 becomes 0.
int clampComponent(long long value) { return static_cast<int>(std::clamp(value, 0LL, 255LL)); }

// top, left, width, height of slots 0..15
constexpr const char* kDefaultRectangles[kDefaultSlots] = {
    "50,50,750,550", "50,50,269,299", "50,50,510,157", "50,50,660,362",
    "50,50,800,598", "50,50,613,613", "50,50,800,560", "50,50,600,400",
    "50,50,335,450", "50,50,420,163", "50,50,600,560", "50,50,304,495",
    "50,50,500,400", "50,50,751,500", "50,50,545,465", "50,50,650,500",
};

// Throws on a missing or non-numeric field; blanks around the number are allowed and a fraction is
// cut toward zero.
std::int64_t rectangleField(const QStringList& fields, int index) {
  if (index >= fields.size()) throw std::runtime_error("default rectangle has too few fields");
  bool ok = false;
  double value = fields[index].trimmed().toDouble(&ok);
  if (!ok) throw std::runtime_error("default rectangle field is not a number");
  return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace

const std::array<RecordColour, 10>& RecordColours() {
  static const std::array<RecordColour, 10> table{{
      {"HEAD", &FarbeHEAD}, {"FAM", &FarbeFAM},   {"INDI", &FarbeINDI}, {"OBJE", &FarbeOBJE},
      {"NOTE", &FarbeNOTE}, {"REPO", &FarbeREPO}, {"SOUR", &FarbeSOUR}, {"SUBN", &FarbeSUBN},
      {"SUBM", &FarbeSUBM}, {"_LOC", &Farbe_LOC},
  }};
  return table;
}

// Callers here dereference the result unchecked, so a tag added to DefaultRecordColours() must be
// in RecordColours() too.
ShadeArray* ColoursForTag(std::string_view tag) {
  for (const RecordColour& entry : RecordColours())
    if (IEquals(tag, entry.tag)) return entry.shades;
  return nullptr;
}

const std::array<DefaultColour, 10>& DefaultRecordColours() {
  static const std::array<DefaultColour, 10> table{{
      {"FAM", 180, 200, 70},  {"HEAD", 50, 180, 130},  {"INDI", 30, 150, 255},
      {"NOTE", 100, 180, 100}, {"SUBM", 100, 100, 255}, {"OBJE", 255, 20, 240},
      {"REPO", 130, 130, 130}, {"SOUR", 60, 180, 255},  {"SUBN", 180, 100, 130},
      {"_LOC", 255, 128, 0},
  }};
  return table;
}

QColor ShadeColour(long long red, long long green, long long blue) {
  return QColor(clampComponent(red), clampComponent(green), clampComponent(blue));
}

void SetBaseColour(ShadeArray& shades, long long red, long long green, long long blue) {
  shades[0] = ShadeColour(red, green, blue);
  // Each shade from the one stored before it.
  for (int k = 1; k < kShades; ++k) {
    // With the INDI default 30, 150, 255, shade 1 is 50, 170, 255 and shade 5 is 130, 250, 255: a
    // component that reaches 255 stays there while the others go on rising.
    const QColor& before = shades[k - 1];
    shades[k] = ShadeColour(before.red() + kShadeStep, before.green() + kShadeStep,
                            before.blue() + kShadeStep);
  }
}

void SetBaseColour(ShadeArray& shades, const QColor& base) {
  SetBaseColour(shades, base.red(), base.green(), base.blue());
}

void ApplyColourSet(ColourSet set) {
  for (const DefaultColour& colour : DefaultRecordColours()) {
    if (set == ColourSet::Grey) SetBaseColour(*ColoursForTag(colour.tag), 160, 160, 160);
    else SetBaseColour(*ColoursForTag(colour.tag), colour.red, colour.green, colour.blue);
  }
}

void VorgabenSetzen() {
  try {
    for (const DefaultColour& colour : DefaultRecordColours())
      SetBaseColour(*ColoursForTag(colour.tag), colour.red, colour.green, colour.blue);

    ANSELCodesBelegen();  // reports its own failures

    for (int slot = 0; slot < kDefaultSlots; ++slot) {
      // Slot 1, "50,50,269,299", gives top 50, left 50, width 269 and height 299. A field that
      // throws ends the loop, so the slots after it keep what they held.
      const QStringList fields = QString::fromLatin1(kDefaultRectangles[slot]).split(',');
      Fenstertop[slot] = rectangleField(fields, 0);
      Fensterleft[slot] = rectangleField(fields, 1);
      Fensterwidth[slot] = rectangleField(fields, 2);
      Fensterheight[slot] = rectangleField(fields, 3);
    }
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "VariablenUndMethoden/VorgabenSetzen", &e, false);
  } catch (...) {
    ReportCurrentException("VariablenUndMethoden/VorgabenSetzen");
  }
}

std::string booltostring(bool value) { return value ? "ja" : "nein"; }

bool StringToBool(std::string_view text) { return !IEquals(text, "nein"); }

}  // namespace vnt
