// Loads the input as a GEDCOM file, saves it and loads the saved file: the second load must give
// the lines of the first, with the header's CHAR line now saying UTF-8. A wrong guess of the
// encoding of the program's own file shows up here as changed lines. The save itself moves no
// line in memory: the windows hold line numbers into them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzSupport.h"
#include "TestLines.h"
#include "document/Document.h"
#include "document/EncodingDetection.h"

namespace {

// The saved file of one input, removed after it.
struct SavedFile {
  const std::string path = (vnt::fuzz::ScratchFolder("round-trip") / "saved.ged").string();
  ~SavedFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vnt::fuzz::SetUpOnce();
  vnt::Latin1Asker latin1;
  vnt::LoadHooks hooks;
  hooks.asker = &latin1;
  vnt::Document first;
  if (first.loadBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.ged", hooks).outcome !=
      vnt::LoadOutcome::Loaded)
    return 0;
  const std::size_t loadedLines = first.lines().size();
  const SavedFile saved;
  if (first.save(saved.path).outcome != vnt::SaveOutcome::Saved) __builtin_trap();
  if (first.lines().size() != loadedLines) __builtin_trap();

  vnt::Document second;
  if (second.load(saved.path, hooks).outcome != vnt::LoadOutcome::Loaded) __builtin_trap();
  // The lines as written (the CHAR line now says UTF-8), after the byte-order mark.
  std::vector<std::string> expected;
  const std::string written = vnt::DocumentFileBytes(first.lines(), "\n").substr(3);
  for (std::size_t start = 0, end; start < written.size(); start = end + 1) {
    end = written.find('\n', start);
    expected.push_back(written.substr(start, end - start));
  }
  if (second.lines().size() != expected.size()) __builtin_trap();
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (second.lines()[i] != expected[i]) __builtin_trap();
  // And they are the lines in memory: what the file holds is read back as it was held.
  if (!vnt::test::ReadBackAsInMemory(first.lines(), first.charLineOnlyInFile(), second.lines())) __builtin_trap();
  return 0;
}
