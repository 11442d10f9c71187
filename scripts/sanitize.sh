#!/usr/bin/env bash
# Builds with a sanitizer (warnings are errors, as every build) and runs the tests it checks:
#   address  builds everything with the address and undefined-behaviour sanitizers and runs every
#            test program under them (the headless ones first, the window tests last), each in one
#            process with its tests shuffled, then CTest's smoke test, benchmark checks and fuzz
#            replays, and the check that undefined behaviour ends a program (build-asan/); with
#            folders of tests/ named (address ui), it builds and runs only their programs, and
#            with "programs" every test program without CTest's other tests (CI runs that)
#   thread   the window tests in one process under the thread sanitizer, judged by
#            tests/tsan/TsanRun.sh, and the judge's own cases (build-tsan/)
#   judge    the judge's own cases alone: a thread-sanitizer build of just the cases program
#            (build-tsan/; CI runs this)
# CMAKE_BUILD_PARALLEL_LEVEL limits the build's parallel jobs, CTEST_PARALLEL_LEVEL the tests run
# at once (default 3: a sanitized window run is slow and heavy), VNT_SHUFFLED_JOBS the test
# programs run at once (default 1). VNT_SHUFFLE_SEED repeats an order.
# VNT_CMAKE_ARGS adds configure options (e.g. a compiler launcher) to the sanitizer's.
# Usage: scripts/sanitize.sh address [FOLDER ... | programs] | thread | judge
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-}
jobs=${CTEST_PARALLEL_LEVEL:-3}
case "$kind" in
  address)
    shift
    # Folders named: their programs alone (and only those are built), in the order given;
    # "programs" names every folder's program (the test programs without CTest's other tests).
    chosen=("$@")
    if [ "${chosen[*]}" = programs ]; then
      mapfile -t chosen < <(sed -n 's/^vnt_test_folder(\([a-z]*\) .*/\1/p' tests/CMakeLists.txt)
    fi
    targets=()
    for folder in "${chosen[@]}"; do
      grep -q "^vnt_test_folder($folder " tests/CMakeLists.txt || { echo "no test folder: $folder" >&2; exit 2; }
      targets+=("vnt_tests_$folder")
    done
    VNT_CMAKE_ARGS="-DVNT_SANITIZE=address ${VNT_CMAKE_ARGS:-}" scripts/setup.sh build-asan RelWithDebInfo "${targets[@]}"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan-suppressions.txt"
    # Undefined behaviour ends the run as a failure instead of a line in the output (the build
    # does not recover from it either).
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export VNT_SHUFFLE_TIMEOUT=${VNT_SHUFFLE_TIMEOUT:-3600}
    failed=()
    # One program per folder of tests/, as tests/CMakeLists.txt lists them (the window tests last),
    # VNT_SHUFFLED_JOBS at once (default 1; scripts/shuffled-programs.sh).
    if [ ${#chosen[@]} -gt 0 ]; then
      folders=("${chosen[@]}")
    else
      mapfile -t folders < <(sed -n 's/^vnt_test_folder(\([a-z]*\) .*/\1/p' tests/CMakeLists.txt)
    fi
    programs=()
    for folder in "${folders[@]}"; do programs+=("build-asan/tests/vnt_tests_$folder"); done
    scripts/shuffled-programs.sh 1 "${programs[@]}" || failed+=("the test programs named above")
    # What CTest runs besides the test programs: the program itself under Xvfb, the benchmark's
    # modes, the fuzz targets' replays of the samples and seeds.
    if [ ${#chosen[@]} -eq 0 ]; then
      (cd build-asan && ctest -R '^(smoke_|bench_|replay_|ubsan_)' --output-on-failure -j "$jobs") ||
        failed+=("CTest's smoke, benchmark and fuzz replay tests")
    fi
    if [ ${#failed[@]} -gt 0 ]; then
      printf 'Failed under the address sanitizer: %s\n' "${failed[@]}" >&2
      exit 1
    fi
    ;;
  thread)
    VNT_CMAKE_ARGS="-DVNT_SANITIZE=thread ${VNT_CMAKE_ARGS:-}" scripts/setup.sh build-tsan RelWithDebInfo vnt_tests_ui vnt_tsan_cases
    cd build-tsan
    ctest -R '^tsan_' --output-on-failure --timeout 7200 -j "$jobs"
    ;;
  judge)
    VNT_CMAKE_ARGS="-DVNT_SANITIZE=thread ${VNT_CMAKE_ARGS:-}" scripts/setup.sh build-tsan RelWithDebInfo vnt_tsan_cases
    cd build-tsan
    ctest -R '^tsan_judge_' --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: scripts/sanitize.sh address|thread|judge" >&2
    exit 2
    ;;
esac
