#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; then runs each test program once more in
# one process with its tests shuffled and repeated, so that a test that leans on what an earlier
# one left behind fails here too.
# CMAKE_BUILD_PARALLEL_LEVEL limits the build's parallel jobs, CTEST_PARALLEL_LEVEL the tests run
# at once (default: one per processor), VNT_SHUFFLED_JOBS the test programs run shuffled at once
# (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
# The build folder scripts/run.sh builds the program in, configured the same way (scripts/setup.sh):
# what it built is reused, and the rest (the tests, the fuzz replays, the benchmark) builds here.
scripts/setup.sh build
cd build
ctest --output-on-failure --timeout 600 -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# Each run prints its seed first (scripts/shuffled.sh): a failure is repeated with the printed command.
# VNT_SHUFFLED_JOBS programs run at once (default 1; scripts/shuffled-programs.sh).
programs=()
for program in tests/vnt_tests_*; do
  if [ -f "$program" ] && [ -x "$program" ]; then programs+=("$program"); fi
done
../scripts/shuffled-programs.sh 3 "${programs[@]}"
