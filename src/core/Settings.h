#pragma once
// The settings store: the stored window rectangles by slot, the record-type colours with their
// six level shades, and the two options. Plain globals, read and written on the GUI thread only
// (the window-open flags, which other threads read, are in core/WindowFlags.h).
#include <QColor>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace vnt {

inline constexpr int kWindowSlots = 64;   // slots 0..63
inline constexpr int kDefaultSlots = 16;  // slots 0..15 have a default and go to the preferences file
inline constexpr int kShades = 6;         // one shade per line level 0..5
inline constexpr int kShadeStep = 20;     // each shade adds this to red, green and blue

using SlotArray = std::array<std::int64_t, kWindowSlots>;
using ShadeArray = std::array<QColor, kShades>;

// Window slot n: Fensterleft[n], Fenstertop[n], Fensterwidth[n], Fensterheight[n], in pixels.
// Slot numbers of the windows.
enum WindowSlot : int {
  kSlotMainWindow = 0,
  kSlotPreferences = 1,
  kSlotSearch = 2,
  kSlotHeaderInfo = 3,
  kSlotAnalysis = 4,
  kSlotSenderAddress = 5,
  kSlotSearchHits = 6,
  kSlotUnused7 = 7,
  kSlotAbout = 8,
  kSlotEncodingQuestion = 9,
  kSlotBatchConversion = 10,
  kSlotPersonList = 11,
  kSlotPersonDetails = 12,
  kSlotRegExHelp = 13,
  kSlotAnonymiser = 14,
  kSlotLanguageEditor = 15,
};

inline SlotArray Fenstertop{};
inline SlotArray Fensterleft{};
inline SlotArray Fensterwidth{};
inline SlotArray Fensterheight{};

constexpr ShadeArray BlackShades() {
  return {QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0),
          QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)};
}

// Element k is the background of a record-table row of level k of a record with that tag.
// Element 0 is the colour the user chooses; elements 1..5 always follow from it (SetBaseColour).
inline ShadeArray FarbeFAM = BlackShades();
inline ShadeArray FarbeHEAD = BlackShades();
inline ShadeArray FarbeINDI = BlackShades();
inline ShadeArray FarbeNOTE = BlackShades();
inline ShadeArray FarbeOBJE = BlackShades();
inline ShadeArray FarbeREPO = BlackShades();
inline ShadeArray FarbeSOUR = BlackShades();
inline ShadeArray FarbeSUBM = BlackShades();
inline ShadeArray FarbeSUBN = BlackShades();
inline ShadeArray Farbe_LOC = BlackShades();

// Loading a GEDCOM file ends by starting an analysis.
inline bool AnalyseAutostart = false;
// The record table colours only its level-0 rows.
inline bool NurEbeneNull = false;

// Key state read when the program starts and when a window is placed. Tests replace them.
inline bool (*ControlKeyDown)() = &platform::ControlHeld;
inline bool (*OptionKeyDown)() = &platform::OptionHeld;

// One record type with its colour array, in the order of the preferences file:
// HEAD, FAM, INDI, OBJE, NOTE, REPO, SOUR, SUBN, SUBM, _LOC.
struct RecordColour {
  const char* tag;
  ShadeArray* shades;
};
const std::array<RecordColour, 10>& RecordColours();
// The colour array of a record tag (ASCII case ignored), or nullptr for any other tag.
ShadeArray* ColoursForTag(std::string_view tag);

// The default base colours, in the order the defaults are set (FAM, HEAD, INDI, NOTE, SUBM,
// OBJE, REPO, SOUR, SUBN, _LOC). The preferences window's colourful preset uses them too.
struct DefaultColour {
  const char* tag;
  int red, green, blue;
};
const std::array<DefaultColour, 10>& DefaultRecordColours();

// The two colour sets of the preferences window: every record type gets the set's base colour
// (the colourful set is the default colours; the grey set is 160, 160, 160 for all) and its shades.
enum class ColourSet { Colourful, Grey };
void ApplyColourSet(ColourSet set);

// An opaque colour with each component held within 0..255.
QColor ShadeColour(long long red, long long green, long long blue);
// Sets shade 0 and derives shades 1..5: each is the shade before it plus 20 on red, green and
// blue, held at 255.
void SetBaseColour(ShadeArray& shades, long long red, long long green, long long blue);
void SetBaseColour(ShadeArray& shades, const QColor& base);

// Sets the default colours, has the ANSEL tables built and sets the default rectangles of
// slots 0..15. Runs once at start, after the texts and before PreferencesLaden.
void VorgabenSetzen();

// "ja" / "nein", as the preferences file writes the options.
std::string booltostring(bool value);
// False only for "nein" (letter case ignored); true for every other text.
bool StringToBool(std::string_view text);

}  // namespace vnt
