// Loads the input as a GEDCOM file and runs a whole analysis on one thread. The first byte chooses
// the version switches (bit 0: GEDCOM 5.5.1, bits 1-2: addendum release), the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "analysis/StartAnalysis.h"
#include "document/Document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  vnt::fuzz::SetUpOnce();
  vnt::RunChoice choice;
  choice.by551 = (data[0] & 1) != 0;
  choice.addendum = (data[0] >> 1) % 3;
  vnt::Document document;
  const vnt::LoadResult loaded =
      document.loadBytes(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz.ged");
  if (loaded.outcome != vnt::LoadOutcome::Loaded) return 0;
  vnt::StartRequest request;
  request.input = vnt::InputFrom(document);
  request.options.synchronous = true;
  request.choice = choice;
  request.showNotice = [](const std::string&) {};
  const auto run = vnt::StartNewAnalyse(std::move(request));
  if (!run || !run->Finished()) __builtin_trap();  // every run ends, with its closing finding
  return 0;
}
