#pragma once
// The flag of the interface language: the picture in memory (`LanguageFlag`) and its text form
// in a language file, a flag block of base-64 lines with the program's own alphabet
// ("./0-9A-Za-z", no padding, no line breaks). GUI thread only.
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vnt {

using MemoryBlock = std::vector<std::uint8_t>;

// Flag picture of the current language, shown as the Language menu's icon; null = none.
QImage& LanguageFlag();

// What the flag codec uses of the language editor while it is open (LanguageEditorOffen):
// the editor window keeps its flag picture `Bild` and its flag canvas in step with this.
struct LanguageEditorFlag {
  QImage bild;                        // the editor's flag picture; null = none
  int canvasWidth = 90;               // the flag canvas (Canvas2); its height stays 60
  int canvasHeight = 60;
  std::function<void()> redrawCanvas;  // asks the canvas to repaint; may be empty
};
LanguageEditorFlag& LanguageEditorFlagState();

// Builds the alphabet tables (the application's open event calls it once; the tables are
// also ready without it).
void Base64();
const std::array<int, 64>& EncodingTable();    // 6-bit value -> character code
const std::array<int, 123>& DecodingTable();   // character code -> 6-bit value (0 elsewhere)

// The text form of a block: four characters per three bytes; empty for none or 0 bytes.
std::string Encode(const std::optional<MemoryBlock>& block);
// The bytes of a text form (length * 3 / 4 bytes; one to three trailing characters are not
// read). Characters below code 123 outside the alphabet count as 0; a character above code 122
// is a failure reported with the location "Decode": the result is then none, as for "".
std::optional<MemoryBlock> Decode(std::string_view text);

// The pixel block of a picture: width * height * 3 bytes, red, green, blue, rows from the top.
// A picture without pixels gives notice 599 and none.
std::optional<MemoryBlock> MemoryblockErzeugen(const QImage& picture);
// A new picture (made with MyNewPicture) whose pixels come from the pixel block. A block that
// holds fewer than width * height pixels is refused (reported, null result) before anything
// is made; with a width or height below 1 the block is not read.
QImage PictureErzeugen(const std::optional<MemoryBlock>& block, int width, int height);

// Draws `picture` scaled into the flag picture on show (the editor's Bild while the editor is
// open, else LanguageFlag) and returns the flag block: "<Beginn DATA>", "W:<width>",
// "H:<height>", data lines of 120 characters, "<Ende DATA>", joined by the platform's line
// end, without one at the end. Empty for a null picture. When the two pictures differ in
// size the block describes the flag picture as drawn.
std::string BildToText(const QImage& picture);

// A flag block: "<Beginn DATA>", "W:<width>", "H:<height>", `data` in lines of 120 characters,
// "<Ende DATA>", joined by the platform's line end, without one at the end.
std::string FlagBlock(int width, int height, std::string_view data);

// The flag block of `picture` itself, drawing into nothing; empty for a null picture. The
// language file writer uses it, so saving never changes the picture of an open editor.
std::string FlagBlockOf(const QImage& picture);

// The flag picture of a built-in language by its resource name ("button_de", "button_tr",
// "button_us", "button_es", "button_fr", "button_it", "button_nl", "button_pl", "button_pt",
// "button_ru"), drawn once and kept; null for an unknown name.
QImage ButtonFlag(std::string_view resourceName);
// A new 20 x 20 flag of that language for LanguageFlag: the resource picture scaled into it,
// pure white made transparent (its colour kept for the flag block).
QImage BuiltInLanguageFlag(std::string_view resourceName);

}  // namespace vnt
