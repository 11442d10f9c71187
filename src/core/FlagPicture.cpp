/*
 * Turns flag pictures into text blocks and text back into pictures, and draws a set of built-in
 * flags by code. On the way out, BildToText copies a picture into the current flag,
 * MemoryblockErzeugen lays its pixels out as RGB bytes, Encode makes four characters of every
 * three bytes, and FlagBlock adds the markers and size lines. On the way back, Decode and
 * PictureErzeugen reverse the two middle steps. The current flag is shared state: the editor's own
 * picture while the language editor is open, otherwise the one LanguageFlag holds. The drawn flags
 * need none of this and come from ButtonFlag's cache.
 */
#include "core/FlagPicture.h"

#include <QPainter>
#include <QPolygonF>

#include <map>
#include <stdexcept>

#include "core/ErrorHandler.h"
#include "core/Notices.h"
#include "core/NewPicture.h"
#include "core/TextTable.h"
#include "platform/Platform.h"

namespace vnt {

namespace {

// The two directions of the alphabet: value 0 to 63 to character code, and character code to
// value. The second has 123 places because "z", the highest code used, is 122.
struct Tables {
  std::array<int, 64> encoding{};
  std::array<int, 123> decoding{};
};

Tables& tables() {
  static Tables t = [] {
    Tables built;
    // Runs on through all three calls of add, so their order fixes the alphabet: 12 + 26 + 26
    // codes fill the 64 values, with "." = 0, "0" = 2, "A" = 12, "a" = 38 and "z" = 63. Reordering
    // the calls would make flag texts already written decode to other colours.
    int v = 0;
    auto add = [&](int from, int to) {
      for (int c = from; c <= to; ++c, ++v) {
        built.encoding[static_cast<std::size_t>(v)] = c;
        built.decoding[static_cast<std::size_t>(c)] = v;
      }
    };
    add(46, 57);   // "." "/" "0".."9"
    add(65, 90);   // "A".."Z"
    add(97, 122);  // "a".."z"
    return built;
  }();
  return t;
}

constexpr std::size_t kDataLineLength = 120;

}  // namespace

// Handed out by reference: BildToText draws into this very picture, and it stays null until
// something is assigned to it.
QImage& LanguageFlag() {
  static QImage flag;
  return flag;
}

LanguageEditorFlag& LanguageEditorFlagState() {
  static LanguageEditorFlag state;
  return state;
}

// Builds the tables ahead of their first use. Encode and Decode do not depend on this call, since
// tables() builds them on demand.
void Base64() {
  try {
    tables();
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "Base64", &e, false);
  }
}

const std::array<int, 64>& EncodingTable() { return tables().encoding; }
const std::array<int, 123>& DecodingTable() { return tables().decoding; }

std::string Encode(const std::optional<MemoryBlock>& block) {
  try {
    if (!block || block->empty()) return {};
    const MemoryBlock& bytes = *block;
    const auto& table = tables().encoding;
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    // Three bytes form one 24-bit number that is cut into four 6-bit values, highest first. A red
    // pixel 255, 0, 0 gives 63, 48, 0, 0 and so the text "zk..".
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
      // A short last group (no caller makes one) is filled with zero bytes.
      const std::uint32_t v = (std::uint32_t{bytes[at]} << 16) |
                              (at + 1 < bytes.size() ? std::uint32_t{bytes[at + 1]} << 8 : 0) |
                              (at + 2 < bytes.size() ? std::uint32_t{bytes[at + 2]} : 0);
      text += static_cast<char>(table[v >> 18]);
      text += static_cast<char>(table[(v >> 12) & 63]);
      text += static_cast<char>(table[(v >> 6) & 63]);
      text += static_cast<char>(table[v & 63]);
    }
    return text;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "Encode", nullptr, false);
  }
  return {};
}

// Gives no block for an empty text and after a failure, so a caller must test the result before
// reading it.
std::optional<MemoryBlock> Decode(std::string_view text) {
  try {
    if (text.empty()) return std::nullopt;
    const auto& table = tables().decoding;
    MemoryBlock block(text.size() * 3 / 4, 0);
    auto value = [&](std::size_t at) -> std::uint32_t {
      // Through unsigned char, so that a character above 127 becomes a large code and fails the
      // range check instead of a negative index.
      const auto code = static_cast<unsigned char>(text[at]);
      if (code >= table.size())
        throw std::out_of_range("character code " + std::to_string(code) +
                                " is not part of the flag alphabet");
      return static_cast<std::uint32_t>(table[code]);
    };
    // Takes whole groups of four only. With 6 characters the block has 4 bytes: the first group
    // fills three and the last keeps its 0.
    for (std::size_t k = 0; k < text.size() / 4; ++k) {
      const std::size_t at = 4 * k;
      const std::uint32_t v =
          (value(at) << 18) | (value(at + 1) << 12) | (value(at + 2) << 6) | value(at + 3);
      block[3 * k] = static_cast<std::uint8_t>(v >> 16);
      block[3 * k + 1] = static_cast<std::uint8_t>((v >> 8) & 255);
      block[3 * k + 2] = static_cast<std::uint8_t>(v & 255);
    }
    return block;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "Decode", nullptr, false);
  }
  return std::nullopt;
}

// Rows from the top, each from the left, three bytes per pixel with neither alpha nor padding at a
// row's end. The size is thus a multiple of 3, which lets Encode work without a short group.
std::optional<MemoryBlock> MemoryblockErzeugen(const QImage& picture) {
  try {
    const int width = picture.isNull() ? 0 : picture.width();
    const int height = picture.isNull() ? 0 : picture.height();
    if (width == 0 || height == 0) {
      hinweis(Text(599));
      return std::nullopt;
    }
    MemoryBlock block(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const QRgb pixel = picture.pixel(x, y);
        block[at++] = static_cast<std::uint8_t>(qRed(pixel));
        block[at++] = static_cast<std::uint8_t>(qGreen(pixel));
        block[at++] = static_cast<std::uint8_t>(qBlue(pixel));
      }
    }
    return block;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "LanguageEditor/MemoryblockErzeugen", &e, false);
  }
  return std::nullopt;
}

QImage PictureErzeugen(const std::optional<MemoryBlock>& block, int width, int height) {
  try {
    // With a width or height below 1 no pixel is read, so the block may be missing and the result
    // is whatever MyNewPicture makes of that size.
    const bool readsBlock = width >= 1 && height >= 1;
    if (readsBlock) {
      // Checked before the picture is made: a broken flag block must neither be read past
      // its data nor make a huge picture.
      const std::uint64_t needed =
          static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3;
      if (!block || block->size() < needed)
        throw std::runtime_error("the flag data hold fewer pixels than " +
                                 std::to_string(width) + " x " + std::to_string(height));
    }
    QImage picture = MyNewPicture(width, height, 32);
    if (picture.isNull() || !readsBlock) return picture;
    const MemoryBlock& bytes = *block;
    // The picture made may differ in size from the one asked for; the smaller of each keeps the
    // writes inside it.
    const int rows = std::min(height, picture.height());
    const int columns = std::min(width, picture.width());
    for (int y = 0; y < rows; ++y) {
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      // Counted with the width of the data, not the columns copied, so that each row starts at its
      // own bytes even when the picture is narrower: at width 30, row 2 starts at byte 180.
      std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
      for (int x = 0; x < columns; ++x, at += 3)
        line[x] = qRgb(bytes[at], bytes[at + 1], bytes[at + 2]);
    }
    return picture;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "LanguageEditor/PictureErzeugen", &e, false);
  }
  return {};
}

std::string FlagBlock(int width, int height, std::string_view data) {
  const std::string lineEnd = platform::LineEnd();
  std::string text = "<Beginn DATA>" + lineEnd;
  text += "W:" + std::to_string(width) + lineEnd;
  text += "H:" + std::to_string(height) + lineEnd;
  // 120 characters hold 90 bytes, or 30 pixels. A 20 x 20 flag has 1200 bytes and 1600 characters:
  // 13 full lines and one of 40.
  for (std::size_t at = 0; at < data.size(); at += kDataLineLength)
    text += std::string(data.substr(at, kDataLineLength)) + lineEnd;
  text += "<Ende DATA>";
  return text;
}

std::string FlagBlockOf(const QImage& picture) {
  // Returns before MemoryblockErzeugen, which would show a notice for a null picture.
  if (picture.isNull()) return {};
  return FlagBlock(picture.width(), picture.height(), Encode(MemoryblockErzeugen(picture)));
}

std::string BildToText(const QImage& picture) {
  try {
    const bool editorOpen = LanguageEditorOffen();
    LanguageEditorFlag& editor = LanguageEditorFlagState();
    QImage& flag = editorOpen ? editor.bild : LanguageFlag();
    if (picture.isNull()) return {};

    // Done before the flag may be made below, whose width is taken from it. Dividing as double
    // keeps the ratio: 30 x 20 gives 90, where whole numbers would give 60.
    if (editorOpen && picture.height() > 0)
      editor.canvasWidth = static_cast<int>(static_cast<double>(picture.width()) /
                                            picture.height() * 60.0);
    if (flag.isNull()) flag = MyNewPicture(editor.canvasWidth / 4, editor.canvasHeight / 4, 32);
    if (flag.isNull()) throw std::runtime_error("no flag picture to draw into");

    // Compares the cache key too, because a copied QImage has another address but shares its
    // pixels; drawing is then needless. It must be settled before painting, which changes the
    // flag's key.
    const bool samePicture = &picture == &flag || picture.cacheKey() == flag.cacheKey();
    if (!samePicture) {
      QPainter painter(&flag);
      painter.drawImage(QRect(0, 0, flag.width(), flag.height()), picture,
                        QRect(0, 0, picture.width(), picture.height()));
    }
    // The size lines and the data lines must describe the same picture.
    const QImage& described = (samePicture || picture.size() == flag.size()) ? picture : flag;
    std::string text = FlagBlockOf(described);
    if (editorOpen && editor.redrawCanvas) editor.redrawCanvas();
    return text;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "LanguageEditor/BildToText", nullptr, false);
  }
  return {};
}

namespace {

enum class Stripes { Horizontal, Vertical };

// Bands of equal or weighted size across a 30 x 20 picture.
QImage stripedFlag(Stripes direction, std::initializer_list<std::pair<QColor, int>> bands) {
  // The bands' ends come from the running sum of weights, not from rounded single sizes, so no gap
  // is left and the last band reaches the edge. Three equal bands on 20 rows end at 6, 13 and 20.
  QImage image(30, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  int total = 0;
  for (const auto& band : bands) total += band.second;
  const int length = direction == Stripes::Horizontal ? image.height() : image.width();
  int done = 0;
  int start = 0;
  for (const auto& band : bands) {
    done += band.second;
    const int end = length * done / total;
    if (direction == Stripes::Horizontal)
      painter.fillRect(0, start, image.width(), end - start, band.first);
    else
      painter.fillRect(start, 0, end - start, image.height(), band.first);
    start = end;
  }
  return image;
}

QImage drawFlag(std::string_view name) {
  const QColor white(255, 255, 255);
  if (name == "button_de")
    return stripedFlag(Stripes::Horizontal,
                       {{QColor(0, 0, 0), 1}, {QColor(221, 0, 0), 1}, {QColor(255, 206, 0), 1}});
  if (name == "button_es")
    return stripedFlag(Stripes::Horizontal, {{QColor(170, 21, 27), 1},
                                             {QColor(241, 191, 0), 2},
                                             {QColor(170, 21, 27), 1}});
  if (name == "button_fr")
    return stripedFlag(Stripes::Vertical,
                       {{QColor(0, 35, 149), 1}, {white, 1}, {QColor(237, 41, 57), 1}});
  if (name == "button_it")
    return stripedFlag(Stripes::Vertical,
                       {{QColor(0, 146, 70), 1}, {white, 1}, {QColor(206, 43, 55), 1}});
  if (name == "button_nl")
    return stripedFlag(Stripes::Horizontal,
                       {{QColor(174, 28, 40), 1}, {white, 1}, {QColor(33, 70, 139), 1}});
  if (name == "button_pl")
    return stripedFlag(Stripes::Horizontal, {{white, 1}, {QColor(220, 20, 60), 1}});
  if (name == "button_ru")
    return stripedFlag(Stripes::Horizontal,
                       {{white, 1}, {QColor(0, 57, 166), 1}, {QColor(213, 43, 30), 1}});
  if (name == "button_pt") {
    QImage image = stripedFlag(Stripes::Vertical, {{QColor(0, 102, 0), 2}, {QColor(255, 0, 0), 3}});
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 204, 0));
    // Centred on the border of the two bands: weights 2 and 3 on 30 columns put it at 12.
    painter.drawEllipse(QPointF(12, 10), 4, 4);
    return image;
  }
  if (name == "button_tr") {
    QImage image = stripedFlag(Stripes::Horizontal, {{QColor(227, 10, 23), 1}});
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawEllipse(QPointF(11, 10), 6, 6);
    // The band's red covers most of the white disc, shifted 1.5 to the right and smaller, so that
    // a crescent open to the right remains.
    painter.setBrush(QColor(227, 10, 23));
    painter.drawEllipse(QPointF(12.5, 10), 4.8, 4.8);
    painter.setBrush(white);
    painter.drawEllipse(QPointF(19, 10), 1.8, 1.8);
    return image;
  }
  if (name == "button_us") {
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor red(178, 34, 52);
    // Only the even stripes are painted, seven of 13; the white fill shows as the six between.
    // Fractional rectangles are used since 20 / 13 is no whole number.
    for (int stripe = 0; stripe < 13; stripe += 2)
      painter.fillRect(QRectF(0, stripe * 20.0 / 13, 30, 20.0 / 13), red);
    painter.fillRect(QRectF(0, 0, 12, 7 * 20.0 / 13), QColor(60, 59, 110));
    return image;
  }
  return {};
}

}  // namespace

// Draws each known flag once and hands out copies that share its pixels until one is changed. An
// unknown name gives a null picture and is not kept. The map has no lock, so calls must not
// overlap between threads.
QImage ButtonFlag(std::string_view resourceName) {
  static std::map<std::string, QImage, std::less<>> drawn;
  if (auto found = drawn.find(resourceName); found != drawn.end()) return found->second;
  QImage image = drawFlag(resourceName);
  if (!image.isNull()) drawn.emplace(std::string(resourceName), image);
  return image;
}

// Squeezes the 30 x 20 flag into a 20 x 20 square and makes its pure white see-through. That
// includes white parts of the flag itself, such as the middle band of "button_fr".
QImage BuiltInLanguageFlag(std::string_view resourceName) {
  const QImage source = ButtonFlag(resourceName);
  if (source.isNull()) return {};
  QImage flag(20, 20, QImage::Format_ARGB32);
  flag.fill(Qt::white);
  {
    // In a scope of its own so that painting has ended before the pixels are changed directly.
    QPainter painter(&flag);
    painter.drawImage(QRect(0, 0, 20, 20), source);
  }
  for (int y = 0; y < flag.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(flag.scanLine(y));
    for (int x = 0; x < flag.width(); ++x)
      if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu) line[x] = qRgba(255, 255, 255, 0);
  }
  return flag;
}

}  // namespace vnt
