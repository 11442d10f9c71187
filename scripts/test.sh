#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; then runs each test program once more in
# one process with its tests shuffled and repeated, so that a test that leans on what an earlier
# one left behind fails here too.
set -euo pipefail
cd "$(dirname "$0")/.."
# Warnings are errors here, as in CI.
VNT_CMAKE_ARGS="-DVNT_WERROR=ON ${VNT_CMAKE_ARGS:-}" scripts/setup.sh build
cd build
ctest --output-on-failure --timeout 600 -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# The seed is printed at the start ("Randomizing tests' orders with a seed of N"): rerun a failure
# with --gtest_random_seed=N.
for program in tests/vnt_tests_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $program, shuffled"
  QT_QPA_PLATFORM=offscreen timeout 600 "$program" --gtest_shuffle --gtest_repeat=3 --gtest_brief=1
done
