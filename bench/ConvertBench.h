#pragma once
// The batch conversion part of the benchmark:
// --convert SOURCE_FOLDER TARGET_FOLDER [--ged-only] [--skip-ansel] [--header-note] [--suffix]
//           [--subfolders] [--skip-unknown] [--replace-originals] [--language NAME]

namespace vnt::bench {

// Whether argv asks for a conversion run.
bool WantsConvert(int argc, char** argv);

// Runs the conversion as the window's start button does, with the check boxes on when their flag
// is given and the questions answered with their action button; prints the log, one line per log
// line, to standard output and the time to standard error. --language makes the texts those of a
// built-in language. A run whose copies would replace source files it reads (its own or another's:
// the target folder is the source folder without --suffix, or lies inside it) is refused unless
// --replace-originals is given. The log names every entry taken in and not converted.
// Returns 0; 1 when the source folder does not exist (or is no folder), or any copy could not be
// written or was held back because it would replace an original that got no copy of its own;
// 2 for bad arguments or a refused run. A failed write, a copy's folder that cannot be made, and a
// folder of the tree or a file that cannot be read, are reported failures too: the program then
// ends with status 3.
int RunConvert(int argc, char** argv);

}  // namespace vnt::bench
