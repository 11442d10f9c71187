// Converts the input as one file of a conversion run, under each choice for a CHAR value that is
// not known: the run writes nothing, or a copy that keeps the rule of tests/ConversionOracle.h
// (the copy is what the document's load reads of the source, the CHAR line, the note and, under
// "ISO Latin 1", the bytes the load could not read aside). Its log calls a CHAR value unknown only
// where the load does not know it, and names the bytes read as ISO Latin 1 exactly when a copy
// holds such bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ConversionOracle.h"
#include "FuzzSupport.h"
#include "core/TextTable.h"
#include "tools/Conversion.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const fs::path path = [] {
    const fs::path& made = vnt::fuzz::ScratchFolder("conversion");
    fs::create_directories(made / "in");
    fs::create_directories(made / "out");
    return made;
  }();
  return path;
}

// The source and the copy of one input, removed after it.
struct InputFiles {
  const fs::path source = folder() / "in" / "f.ged";
  const fs::path copy = folder() / "out" / "f.ged";
  ~InputFiles() {
    std::error_code ignored;
    fs::remove(source, ignored);
    fs::remove(copy, ignored);
  }
};

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The two runs, one for each choice for an unknown CHAR value, made once: as in the program, one
// run converts file after file. `log` holds the lines of the file converted last.
struct Runs {
  std::vector<std::string> log;
  vnt::tools::ConversionRun latin1 = make(false);
  vnt::tools::ConversionRun skip = make(true);

  vnt::tools::ConversionRun make(bool skipUnknown) {
    vnt::tools::ConversionOptions options;
    options.gedOnly = true;
    options.skipAnsel = false;
    options.headerNote = !skipUnknown;
    options.suffix = false;
    options.subfolders = false;
    options.skipUnknown = skipUnknown;
    return vnt::tools::ConversionRun((folder() / "in").string(), (folder() / "out").string(), options,
                                     vnt::LanguageStrings(), [this](const std::string& line) { log.push_back(line); });
  }
};

Runs& runs() {
  static Runs made;
  return made;
}

// Whether one of `log`'s lines is text `n` (its part in front of the first placeholder).
bool logged(const std::vector<std::string>& log, int n) {
  const std::string& text = vnt::LanguageStrings()[static_cast<std::size_t>(n)];
  const std::string head = text.substr(0, text.find("<VAR1>"));
  return std::any_of(log.begin(), log.end(), [&head](const std::string& line) { return line.starts_with(head); });
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "conversion oracle: %s\n", why.c_str());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vnt::fuzz::SetUpOnce();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const InputFiles files;
  const fs::path& sourcePath = files.source;
  const fs::path& copyPath = files.copy;
  {
    std::ofstream out(sourcePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::optional<vnt::test::oracle::Loaded> source;  // loaded when a copy or a log line needs it

  for (const bool skipUnknown : {false, true}) {
    std::error_code ignored;
    fs::remove(copyPath, ignored);
    std::vector<std::string>& log = runs().log;
    log.clear();
    (skipUnknown ? runs().skip : runs().latin1).convertFile({sourcePath.string(), "f.ged", {}});

    const std::optional<std::string> copy = readFile(copyPath);
    if (copy) {
      if (const std::string fault = vnt::test::ConversionCopyFault(bytes, *copy, !skipUnknown); !fault.empty())
        fail(fault);
    }
    const bool unknownLogged = logged(log, 126) || logged(log, 127);
    const bool latin1Logged = logged(log, 674);
    if (!copy && !unknownLogged && !latin1Logged) continue;
    if (!source) source = vnt::test::oracle::Load(bytes);
    if (!source->loaded) continue;  // nothing converted was compared above
    if (unknownLogged && source->header.knownCharLine.found() && source->recognised) fail("a known CHAR value is logged as unknown");
    if (latin1Logged != (copy && (source->anyMarked || source->anselLatin1))) fail("text 674 does not say which copy holds bytes read as ISO Latin 1");
  }
  return 0;
}
