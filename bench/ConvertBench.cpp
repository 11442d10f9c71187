/*
 * Runs a batch conversion from the command line, from argument parsing to exit status. RunConvert
 * settles the options and language texts, checks the source folder, collects the files and counts
 * the originals that copies would replace before it starts the run. Each of these checks can end
 * it early, so a refused call never reaches the conversion. Log lines go to standard output
 * through WriteOut, while messages and totals go to standard error.
 */
#include "ConvertBench.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Output.h"
#include "core/LanguageFile.h"
#include "core/TextTable.h"
#include "tools/Conversion.h"

namespace vnt::bench {

// Finds the flag at any position, not only the first; RunConvert then skips it wherever it stands.
bool WantsConvert(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--convert") == 0) return true;
  return false;
}

int RunConvert(int argc, char** argv) {
  tools::ConversionOptions options;
  // Everything starts switched off, whatever defaults ConversionOptions has, so that an option is
  // on only when its flag was given.
  options.gedOnly = options.skipAnsel = options.headerNote = options.suffix = options.subfolders = false;
  options.skipUnknown = false;
  std::vector<std::string> folders;
  std::optional<TextList> texts;
  bool badLanguage = false;
  std::string unknownOption;
  bool replaceOriginals = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--convert") continue;
    if (arg == "--language") {
      texts = i + 1 < argc ? BuiltInLanguageTexts(argv[++i]) : std::nullopt;
      // Once set, the mark stays: a later valid --language does not make up for an earlier unknown
      // or missing name.
      badLanguage = badLanguage || !texts;
      continue;
    }
    if (arg == "--ged-only") options.gedOnly = true;
    else if (arg == "--skip-ansel") options.skipAnsel = true;
    else if (arg == "--header-note") options.headerNote = true;
    else if (arg == "--suffix") options.suffix = true;
    else if (arg == "--subfolders") options.subfolders = true;
    else if (arg == "--skip-unknown") options.skipUnknown = true;
    else if (arg == "--replace-originals") replaceOriginals = true;
    else if (arg.starts_with('-')) unknownOption = arg;  // never a folder name
    else folders.push_back(arg);
  }
  if (!unknownOption.empty())
    std::fprintf(stderr, "varnolt-bench: unknown option %s (--help lists them)\n", unknownOption.c_str());
  // Exactly two folders are needed, the first as source and the second as target; a third plain
  // word is as wrong as a missing one.
  if (folders.size() != 2 || badLanguage || !unknownOption.empty()) {
    std::fprintf(stderr,
                 "usage: varnolt-bench --convert SOURCE_FOLDER TARGET_FOLDER [--ged-only] [--skip-ansel] "
                 "[--header-note] [--suffix] [--subfolders] [--skip-unknown] [--replace-originals] [--language NAME]\n");
    return 2;
  }
  // The chosen language's texts are put in after this call and before LanguageStrings() is passed
  // to the run, which therefore gets them.
  SetLanguages();
  if (texts) EditLanguageStrings() = std::move(*texts);
  // A source that is no folder would convert nothing and look like an empty one.
  struct stat info {};
  const bool found = ::stat(folders[0].c_str(), &info) == 0;
  // Saved at once because later library calls may change errno; it is read only when stat failed.
  const int error = errno;
  if (!found || !S_ISDIR(info.st_mode)) {
    const std::string why = found ? "is no folder"
                            : error == ENOENT || error == ENOTDIR
                                ? "does not exist"
                                : "cannot be reached (" + std::generic_category().message(error) + ")";
    std::fprintf(stderr, "varnolt-bench: the source folder %s %s; nothing converted\n", folders[0].c_str(), why.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  // The list is collected once and serves both the replacement check and the run, so both see the
  // same files. The time printed at the end includes this step and the check.
  const std::vector<tools::CollectedFile> files = tools::CollectFiles(folders[0], options);
  // The window asks before a copy replaces an original the run reads; here only the option says yes.
  if (const std::size_t replaced = tools::CountReplacedSources(folders[0], folders[1], files, options);
      replaced > 0 && !replaceOriginals) {
    // The advice leaves out --suffix when that option is already on, since only another target
    // folder is then left to suggest.
    std::fprintf(stderr,
                 "varnolt-bench: %zu source files of this run would be replaced by copies; nothing written (give "
                 "--replace-originals to replace them, or %sanother target folder to keep them)\n",
                 replaced, options.suffix ? "" : "--suffix or ");
    return 2;
  }
  tools::ConversionRun run(folders[0], folders[1], options, LanguageStrings(), [](const std::string& line) {
    WriteOut(line);
    WriteOut("\n");
  });
  const int saved = run.run(files);
  FlushOut();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "conversion: %zu files, %d copies, %d not converted in %.3f s\n", files.size(), saved,
               run.leftOut(), seconds);
  // Only write failures change the exit status here; files counted by leftOut() appear in the
  // totals line but still let the run return 0.
  if (run.writeFailures() > 0) {
    std::fprintf(stderr, "conversion: %d copies could not be written\n", run.writeFailures());
    return 1;
  }
  return 0;
}

}  // namespace vnt::bench
