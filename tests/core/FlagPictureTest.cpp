/*
 * Checks how a flag picture becomes text and a picture again: three bytes per pixel, four
 * characters per three bytes, then marker and size lines around the data. The way back is also
 * given damaged input, which must end in an empty result and a report through the error handler.
 * Tests that need the handler, the log or the shared flags run on the LanguageFixture and set
 * Window1Open where they expect reports. The rest covers the limits on picture sizes and the
 * built-in flags.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "FailureWatch.h"
#include "LanguageTestSupport.h"
#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/NewPicture.h"
#include "core/RunLog.h"

namespace vnt {
namespace {

MemoryBlock bytes(std::initializer_list<int> values) {
  MemoryBlock block;
  // Values come in as int so that plain literals can be used; one above 255 would be cut to its
  // low eight bits.
  for (int v : values) block.push_back(static_cast<std::uint8_t>(v));
  return block;
}

std::vector<std::string> lines(const std::string& text) { return SplitFileLines(text); }

TEST(FlagCodec, AlphabetAndKnownGroups) {
  Base64();
  EXPECT_EQ(EncodingTable()[0], '.');
  EXPECT_EQ(EncodingTable()[63], 'z');
  EXPECT_EQ(DecodingTable()['A'], 12);

  struct Case {
    MemoryBlock block;
    std::string text;
  };
  // Bytes 97, 98, 99 are the bits 011000 010110 001001 100011, so 24, 22, 9 and 35; counting from
  // "A" as 12, 24 is "M" and 35 is "X".
  const Case cases[] = {
      {bytes({97, 98, 99}), "MK7X"},
      {bytes({255, 255, 255}), "zzzz"},
      {bytes({0, 0, 0}), "...."},
      {bytes({255, 0, 0}), "zk.."},
      {bytes({1, 2, 3, 250, 251, 252}), ".E61yjjw"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.block), c.text);
    EXPECT_EQ(Decode(c.text), c.block) << c.text;
  }
  EXPECT_EQ(Encode(std::nullopt), "");
  EXPECT_EQ(Encode(MemoryBlock{}), "");
  // Empty text gives no block rather than an empty one, so an empty block does not survive the
  // round trip.
  EXPECT_EQ(Decode(""), std::nullopt);
}

TEST(FlagCodec, DecodingIsLenientAboutLengthAndStrayCharacters) {
  struct Case {
    std::string text;
    MemoryBlock block;
  };
  // A text of n characters gives n * 3 / 4 bytes, rounded down. The bytes of an incomplete last
  // group are 0 whatever its characters say, so "zz" gives 0 and not 255. In " MK7X" the values 0,
  // 24, 22 and 9 make 1, 133, 137, and the "X" is left over.
  const Case cases[] = {
      {"MK7Xz", bytes({97, 98, 99})},                 // 5 characters: 3 bytes
      {"MK7Xzz", bytes({97, 98, 99, 0})},             // 6: 4 bytes, the extra one 0
      {"MK7Xzzz", bytes({97, 98, 99, 0, 0})},         // 7: 5 bytes
      {"z", bytes({})},
      {"zz", bytes({0})},
      {"zzz", bytes({0, 0})},
      {" MK7X", bytes({1, 133, 137})},               // a blank counts as "." and shifts the rest
      {"=+\r\n", bytes({0, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.block) << c.text;
}

using FlagPictures = testing::LanguageFixture;

TEST_F(FlagPictures, CharactersOutsideTheAlphabetAboveCode122FailTheDecoding) {
  Window1Open = true;  // the handler reports only while the main window is open
  test::FailureCollector failures;
  for (const char* text : {"MK7~", "MK\xC3\xA9X"}) {
    // Each text starts with a fresh handler and an empty clipboard, so the report for the first
    // cannot stand in for the second.
    ResetErrorHandlerState();
    clipboard.clear();
    EXPECT_EQ(Decode(text), std::nullopt) << text;
    EXPECT_TRUE(reported("Decode")) << text;
  }
  EXPECT_EQ(failures.locations(), (std::vector<std::string>{"Decode", "Decode"}));
}

TEST_F(FlagPictures, PixelsSurviveTheTextForm) {
  QImage picture(7, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) picture.setPixel(x, y, qRgba(x * 36, y * 120, 255 - x * 30, 128));
  const auto block = MemoryblockErzeugen(picture);
  ASSERT_TRUE(block);
  // Three bytes per pixel leave no room for alpha: the 128 put in above is lost and the picture
  // comes back opaque.
  EXPECT_EQ(block->size(), 7u * 3u * 3u);
  const QImage back = PictureErzeugen(Decode(Encode(block)), 7, 3);
  ASSERT_EQ(back.size(), picture.size());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(back.pixel(x, y), qRgb(x * 36, y * 120, 255 - x * 30)) << x << "," << y;  // opaque
    }
}

TEST_F(FlagPictures, PictureFromBlockSizes) {
  Window1Open = true;
  test::FailureCollector failures;
  // Width 0: a picture one pixel wide, the block not read.
  QImage picture = PictureErzeugen(std::nullopt, 0, 15);
  EXPECT_EQ(picture.size(), QSize(1, 15));
  EXPECT_FALSE(reported("PictureErzeugen"));
  ASSERT_FALSE(logLines().empty());
  EXPECT_NE(logLines().back().find(" +++ MyNewPicture: X=0 +++"), std::string::npos);

  // No block, or fewer bytes than width x height pixels: refused, nothing read past the data.
  EXPECT_TRUE(PictureErzeugen(std::nullopt, 2, 2).isNull());
  // 2 x 2 pixels need 12 bytes, so 11 is the largest block that must still be refused.
  EXPECT_TRUE(PictureErzeugen(MemoryBlock(11, 0), 2, 2).isNull());
  // These sizes ask for 3,072,000,000 bytes, more than a signed 32-bit number holds; the check
  // must not overflow into accepting 3 bytes.
  EXPECT_TRUE(PictureErzeugen(MemoryBlock(3, 0), 32000, 32000).isNull());
  EXPECT_TRUE(reported("LanguageEditor/PictureErzeugen"));
  EXPECT_EQ(failures.locations(), std::vector<std::string>(3, "LanguageEditor/PictureErzeugen"));
  EXPECT_EQ(PictureErzeugen(MemoryBlock(12, 0), 2, 2).size(), QSize(2, 2));

  // A picture without pixels has no pixel block: a notice, no failure.
  EXPECT_EQ(MemoryblockErzeugen(QImage()), std::nullopt);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, Text(599));
}

TEST_F(FlagPictures, FlagBlockLayout) {
  QImage flag(22, 15, QImage::Format_ARGB32);
  flag.fill(qRgb(10, 20, 30));
  LanguageFlag() = flag;
  const std::string block = BildToText(LanguageFlag());
  const auto blockLines = lines(block);
  ASSERT_EQ(blockLines.size(), 15u);
  EXPECT_EQ(blockLines[0], "<Beginn DATA>");
  EXPECT_EQ(blockLines[1], "W:22");
  EXPECT_EQ(blockLines[2], "H:15");
  // 22 x 15 is 330 pixels or 1320 characters, which fill exactly 11 lines of 120.
  for (int i = 3; i < 14; ++i) EXPECT_EQ(blockLines[static_cast<std::size_t>(i)].size(), 120u);
  EXPECT_EQ(blockLines[14], "<Ende DATA>");
  EXPECT_NE(block.back(), '\n');

  LanguageFlag() = QImage(1, 1, QImage::Format_ARGB32);
  LanguageFlag().fill(Qt::white);
  EXPECT_EQ(BildToText(LanguageFlag()), "<Beginn DATA>\nW:1\nH:1\nzzzz\n<Ende DATA>");

  // No picture: nothing happens.
  EXPECT_EQ(BildToText(QImage()), "");
  EXPECT_EQ(LanguageFlag().size(), QSize(1, 1));
}

TEST_F(FlagPictures, OpenEditorTakesThePictureIntoItsFlag) {
  LanguageEditorOffen() = true;
  int redrawn = 0;
  LanguageEditorFlagState().redrawCanvas = [&] { ++redrawn; };
  QImage chosen(22, 15, QImage::Format_ARGB32);
  chosen.fill(qRgb(0, 0, 255));
  // With the editor open, the picture goes into the editor's flag first and the block is made from
  // that flag, so this call has side effects that it lacks while the editor is closed.
  const std::string block = BildToText(chosen);
  EXPECT_EQ(LanguageEditorFlagState().canvasWidth, 88);
  ASSERT_EQ(LanguageEditorFlagState().bild.size(), QSize(22, 15));  // made for the editor
  EXPECT_EQ(LanguageEditorFlagState().bild.pixel(3, 3), qRgb(0, 0, 255));
  EXPECT_EQ(redrawn, 1);
  EXPECT_TRUE(LanguageFlag().isNull());  // the current language's flag is not touched
  EXPECT_EQ(lines(block)[1], "W:22");

  // Pictures of different sizes: the block describes the editor's flag as drawn.
  LanguageEditorFlagState().bild = BuiltInLanguageFlag("button_de");
  const auto differentLines = lines(BildToText(chosen));
  EXPECT_EQ(differentLines[1], "W:20");
  EXPECT_EQ(differentLines[2], "H:20");
  std::string data;
  // Starts after the marker and the two size lines and stops before the end marker, leaving the
  // 1600 characters of 400 pixels.
  for (std::size_t i = 3; i + 1 < differentLines.size(); ++i) data += differentLines[i];
  EXPECT_EQ(data.size(), 4u * 20u * 20u);
  EXPECT_EQ(LanguageEditorFlagState().canvasWidth, 88);
}

TEST_F(FlagPictures, GuardedPictureSizes) {
  struct Case {
    int x, y;
    QSize size;
    std::vector<std::string> logged;
  };
  // Sizes are forced into 1 to 32000. Zero and too large values are logged, a negative one is
  // raised to 1 silently, and 32000 itself still passes.
  const Case cases[] = {
      {0, 0, QSize(1, 1), {" +++ MyNewPicture: X=0 +++", " +++ MyNewPicture: Y=0 +++"}},
      {40000, 10, QSize(32000, 10), {" +++ MyNewPicture: X>32000 +++"}},
      {10, 40000, QSize(10, 32000), {" +++ MyNewPicture: Y>32000 +++"}},
      {32000, 2, QSize(32000, 2), {}},
      {-5, 3, QSize(1, 3), {}},
  };
  for (const Case& c : cases) {
    FehlerprotokollAktuelleMethode().clear();
    const QImage picture = MyNewPicture(c.x, c.y, 32);
    EXPECT_EQ(picture.size(), c.size) << c.x << " x " << c.y;
    std::vector<std::string> texts;
    // Drops the elapsed time in front of the first blank, which is not fixed in these cases.
    for (const std::string& line : logLines()) texts.push_back(line.substr(line.find(' ')));
    EXPECT_EQ(texts, c.logged) << c.x << " x " << c.y;
  }

  FehlerprotokollAktuelleMethode().clear();
  ticks = 100;
  FehlerprotokollAktuelleMethode().setMark();
  ticks = 190;
  MyNewPicture(5, 0, 32);
  // The time logged counts from the mark: 190 - 100 = 90.
  EXPECT_EQ(logLines(), std::vector<std::string>{"90 +++ MyNewPicture: Y=0 +++"});
  EXPECT_EQ(FehlerprotokollAktuelleMethode().mark(), 100);  // the time mark stays
}

TEST(BuiltInFlags, TwentyByTwentyWithWhiteTransparent) {
  const QImage flag = BuiltInLanguageFlag("button_pl");
  ASSERT_EQ(flag.size(), QSize(20, 20));
  EXPECT_EQ(qAlpha(flag.pixel(5, 2)), 0);          // white half
  EXPECT_EQ(qRed(flag.pixel(5, 2)), 255);           // its colour kept for the flag block
  EXPECT_EQ(flag.pixel(5, 17), qRgb(220, 20, 60));  // red half, opaque
  EXPECT_TRUE(BuiltInLanguageFlag("button_xx").isNull());
}

}  // namespace
}  // namespace vnt
