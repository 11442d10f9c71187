// Converts the input as one file of a conversion run, under each choice for a CHAR value that is
// not known: the run writes nothing, or a copy whose lines, loaded, are the lines the load reads
// from the source (the CHAR line, the conversion's note, a byte-order mark and the line ends
// aside). Under "ISO Latin 1" a source whose load marks bytes may instead be read as ISO 8859-1
// as a whole; under "Skip" such a source is never written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/Codepages.h"
#include "core/TextTable.h"
#include "document/EncodingDetection.h"
#include "document/LineTable.h"
#include "tools/Conversion.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCharUtf8 = "1 CHAR UTF-8";
constexpr std::string_view kNote =
    "1 NOTE Die Zeichenkodierung dieser GEDCOM-Datei wurde mit dem Programm 'Varnolt' in UTF-8 ge\xC3\xA4ndert.";

const fs::path& folder() {
  static const fs::path path = [] {
    const fs::path made = fs::temp_directory_path() / ("vnt-fuzz-conversion-" + std::to_string(::getpid()));
    fs::create_directories(made / "in");
    fs::create_directories(made / "out");
    return made;
  }();
  return path;
}

// The lines as the load makes them of `bytes`: the one pipeline (ISO 8859-1 where the header ends
// before it names an encoding), then split, left-trimmed and without blank lines.
struct Loaded {
  std::vector<std::string> lines;
  bool marked = false;  // the load shows bytes as U+FFFD
};

std::vector<std::string> linesOf(std::string text) {
  std::size_t blank = 0;
  const vnt::LineTable table = vnt::LineTable::FromTextTrimmed(std::make_shared<const std::string>(std::move(text)), &blank);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < table.size(); ++i) lines.emplace_back(table[i]);
  return lines;
}

Loaded load(std::string bytes) {
  vnt::DecodedText decoded = vnt::DecodeText(vnt::DetectText(std::move(bytes)), vnt::TextEncoding::Iso8859_1);
  return {linesOf(std::move(decoded.text)), !decoded.badBytes.empty()};
}

// Whether `copy` is `source` with the CHAR line said as UTF-8 (put in place of a line or added)
// and the note added, each at most once.
bool sameAside(const std::vector<std::string>& source, const std::vector<std::string>& copy, std::size_t i = 0,
               std::size_t j = 0, bool charDone = false, bool noteDone = false) {
  for (;; ++i, ++j) {
    if (j == copy.size()) return i == source.size();
    const bool special = (!charDone && copy[j] == kCharUtf8) || (!noteDone && copy[j] == kNote);
    if (special) break;
    if (i == source.size() || source[i] != copy[j]) return false;
  }
  if (copy[j] == kCharUtf8 && !charDone) {
    return (i < source.size() && source[i] == copy[j] && sameAside(source, copy, i + 1, j + 1, charDone, noteDone)) ||
           sameAside(source, copy, i, j + 1, true, noteDone) ||
           (i < source.size() && sameAside(source, copy, i + 1, j + 1, true, noteDone));
  }
  return (i < source.size() && source[i] == copy[j] && sameAside(source, copy, i + 1, j + 1, charDone, noteDone)) ||
         sameAside(source, copy, i, j + 1, charDone, true);
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vnt::fuzz::SetUpOnce();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const fs::path sourcePath = folder() / "in" / "f.ged";
  const fs::path copyPath = folder() / "out" / "f.ged";
  {
    std::ofstream out(sourcePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const Loaded source = load(bytes);

  for (const bool skipUnknown : {false, true}) {
    std::error_code ignored;
    fs::remove(copyPath, ignored);
    vnt::tools::ConversionOptions options;
    options.gedOnly = true;
    options.skipAnsel = false;
    options.headerNote = !skipUnknown;
    options.suffix = false;
    options.subfolders = false;
    options.skipUnknown = skipUnknown;
    vnt::tools::ConversionRun run((folder() / "in").string(), (folder() / "out").string(), options,
                                  vnt::LanguageStrings(), {});
    run.convertFile({sourcePath.string(), "f.ged"});

    const std::optional<std::string> copy = readFile(copyPath);
    if (!copy) continue;  // nothing written
    if (skipUnknown && source.marked) __builtin_trap();
    const Loaded copied = load(*copy);
    if (copied.marked) __builtin_trap();
    std::vector<std::string> expected = source.lines;
    if (source.marked) {
      // Read as ISO 8859-1 as a whole: never a text that UTF-16 or a byte-order mark decided.
      const vnt::DetectedText detected = vnt::DetectText(bytes);
      if (detected.utf16 || detected.byteOrderMark) __builtin_trap();
      expected = linesOf(vnt::ConvertToUtf8(detected.text, vnt::TextEncoding::Iso8859_1));
    }
    if (!sameAside(expected, copied.lines)) __builtin_trap();
  }
  return 0;
}
