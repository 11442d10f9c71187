#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the address and undefined-behaviour sanitizers, cuts
# seed corpora from the GEDCOM samples (tests/data/gedcom-samples, or VNT_SAMPLES_DIR) and the
# built-in language files, and runs every target for a while.
# Usage: [VNT_FUZZ_PARALLEL=1] [VNT_CMAKE_ARGS=...] scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET ...]
#        (default 60 s, every target; VNT_CMAKE_ARGS: further configure options)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
shift || true
BUILD_DIR=build-fuzz
SAMPLES=${VNT_SAMPLES_DIR:-$PWD/tests/data/gedcom-samples}

PACKAGES=(clang libclang-rt-14-dev)
missing=()
for p in "${PACKAGES[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# VNT_INSTALL_ONLY=1: only the packages (CI installs first, then builds side by side).
[ "${VNT_INSTALL_ONLY:-0}" = 1 ] && exit 0

# Warnings are errors here too, as in every build CI makes.
# VNT_CMAKE_ARGS: further configure options.
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVNT_FUZZ=ON -DVNT_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ ${VNT_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR"

TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(fuzz_load_and_analyse fuzz_decoders fuzz_language_file fuzz_preferences
                                     fuzz_structure_checks fuzz_save_round_trip fuzz_repairs fuzz_conversion)

# Seeds: the samples cut into pieces of 4 KB (a version byte in front where the target takes one),
# for the conversion also one small file of each kind of encoding trouble (fuzz/seeds/conversion)
# and for the save round trip the inputs it once failed on (fuzz/seeds/save_round_trip),
# for the language and preferences readers the files the program writes itself, and for the
# repairs a few runs of choice bytes.
seeds() {
  local target=$1 dir=$BUILD_DIR/corpus/$1
  mkdir -p "$dir"
  case $target in
    fuzz_language_file) cp resources/languages/*.txt "$dir"/; printf '<X>\nLanguageDate: 2024-01-01\n\nW:1\nH:1\nAAAA\n\nLanguageStrings(1)="a<CR>b"\n' >"$dir/minimal" ;;
    fuzz_preferences) printf '12\n255\n0\n-1\n1e9\n' >"$dir/minimal" ;;
    # Its bytes are choices, not text: a few short runs of them reach every kind of date and age.
    fuzz_repairs)
      printf '\x00' >"$dir/zeros"
      printf '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10' >"$dir/counting"
      printf '\x05\x01\x02\x00\x01\x03\x00\x02\x04\x01\x00\x02\x01\x03\x07\x05' >"$dir/mixed"
      printf '\xff\x80\x40\x20\x10\x08\x04\x02\x01\xfe\x7f\x3f\x1f\x0f\x07\x03' >"$dir/halves" ;;
    *)
      local f n=0
      for f in "$SAMPLES"/*.ged "$SAMPLES"/*.GED; do
        [ -f "$f" ] || continue
        split -b 4096 -a 3 "$f" "$dir/$(basename "$f")." 
        n=$((n + 1))
      done
      [ -d "fuzz/seeds/${target#fuzz_}" ] && cp "fuzz/seeds/${target#fuzz_}"/* "$dir"/
      if [ "$target" = fuzz_structure_checks ]; then
        # Its first byte also chooses the check (bits 3-7, 18 choices): the pieces take turns.
        local k=0
        for f in "$dir"/*; do
          { printf "\\x$(printf %02x $(((k % 18) << 3 | 1)))"; cat "$f"; } >"$f.v" && mv "$f.v" "$f"
          k=$((k + 1))
        done
      elif [ "$target" != fuzz_decoders ] && [ "$target" != fuzz_save_round_trip ] && [ "$target" != fuzz_conversion ]; then
        for f in "$dir"/*; do { printf '\x01'; cat "$f"; } >"$f.v" && mv "$f.v" "$f"; done
      fi ;;
  esac
}

# A run stopped by a signal or a timeout ends without removing its scratch folder
# ("vnt-fuzz-<name>-<pid>", fuzz/FuzzSupport.h): the folders whose process has gone are removed when
# this script ends or is stopped (and by the next run of a target that writes files).
# A process that has ended but is not yet reaped (a zombie) counts as gone.
process_runs() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}
sweep_scratch() {
  local folder pid
  for folder in /dev/shm/vnt-fuzz-*-* "${TMPDIR:-/tmp}"/vnt-fuzz-*-*; do
    [ -d "$folder" ] || continue
    pid=${folder##*-}
    [[ $pid =~ ^[0-9]+$ ]] || continue
    process_runs "$pid" || rm -rf "$folder"
  done
}
# Every target, from the cutting of its seeds to the end of its run, is a job in a process group
# of its own (job control, set -m): the terminal's Ctrl+C reaches this script alone, and the
# script stops the whole group at once, whatever the job is doing.
jobs_started=()
start_job() {
  set -m
  "$@" &
  jobs_started+=("$!")
  set +m
}
# Whether a job's group still has a process that runs (one ended but not yet reaped does not).
job_runs() { ps -eo pgid=,stat= | awk -v group="$1" '$1 == group && $2 !~ /^Z/ { found = 1 } END { exit !found }'; }
# A target's output goes to a file (build-fuzz/<target>.out), whose end is printed when the
# target ends or the run is stopped: a pipe to tail would be stopped with the target.
unprinted=()
print_output() {
  grep -v '# Uses:' "$BUILD_DIR/$1.out" 2>/dev/null | tail -n 80 || true
}
# Ctrl+C, SIGTERM or a timeout: the jobs still running are stopped, the output of each target not
# yet printed is printed, then their folders are removed; the script ends with the signal's status
# (130, 143).
stop_fuzzing() {
  trap - INT TERM
  local job tries alive target
  for job in "${jobs_started[@]}"; do kill -TERM -- "-$job" 2>/dev/null || true; done
  # A target takes a moment to end; then its folder can go.
  for tries in $(seq 100); do
    alive=0
    for job in "${jobs_started[@]}"; do job_runs "$job" && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  wait 2>/dev/null || true
  for target in "${unprinted[@]}"; do
    if [ "${VNT_FUZZ_PARALLEL:-0}" = 1 ]; then cat "$BUILD_DIR/$target.log" 2>/dev/null || true; fi
    print_output "$target"
  done
  sweep_scratch
  exit "$1"
}
FUZZ_BIN=$PWD/$BUILD_DIR/fuzz
trap 'stop_fuzzing 130' INT
trap 'stop_fuzzing 143' TERM
trap sweep_scratch EXIT

fuzz_target() {
  local target=$1 status left=$SECONDS_PER_TARGET round=1 began from
  rm -rf "$BUILD_DIR/corpus/$target"
  seeds "$target"
  echo "== $target: ${SECONDS_PER_TARGET} s"
  : >"$BUILD_DIR/$target.out"
  while :; do
    status=0
    began=$SECONDS
    from=$(wc -l <"$BUILD_DIR/$target.out")
    # A fixed seed keeps a run repeatable; a crash prints its report and fails the script.
    "$FUZZ_BIN/$target" -seed="$round" -max_total_time="$left" -max_len=65536 -timeout=20 \
      -rss_limit_mb=4096 -print_final_stats=1 "$BUILD_DIR/corpus/$target" >>"$BUILD_DIR/$target.out" 2>&1 || status=$?
    [ "$status" = 0 ] && return 0
    timed_out_alone "$target" "$from" || return "$status"
    # A timeout that was no finding stopped the fuzzing early: the target goes on, from the corpus
    # it has grown and with the next seed, for the time it had left (each round counts at least a
    # second, so that rounds that end at once still come to an end).
    left=$((left - (SECONDS - began > 0 ? SECONDS - began : 1)))
    [ "$left" -gt 0 ] || return 0
    round=$((round + 1))
    echo "== $target: fuzzed again for the ${left} s it had left"
  done
}

# On a loaded machine an input that runs in a fraction of a second can pass the limit: a timeout
# is a finding only when its input, run again alone, passes the limit again (its report is added to
# the output). An input that runs in time is no finding, and its file goes. Only the output after
# its first `from` lines (the last round's) is read.
timed_out_alone() {
  local target=$1 from=${2:-0} round unit
  round=$(tail -n +"$((from + 1))" "$BUILD_DIR/$target.out")
  grep -q '^==[0-9]*== ERROR: libFuzzer: timeout after' <<<"$round" || return 1
  unit=$(sed -n "s/^artifact_prefix='[^']*'; Test unit written to //p" <<<"$round" | tail -n 1)
  [ -f "$unit" ] || return 1
  echo "== $target: timed out on $unit; running it again alone"
  echo "== $target: $unit again alone" >>"$BUILD_DIR/$target.out"
  "$FUZZ_BIN/$target" -timeout=20 -rss_limit_mb=4096 "$unit" >>"$BUILD_DIR/$target.out" 2>&1 || return 1
  echo "== $target: $unit ran alone in time: no finding"
  rm -f "$unit"
}

# VNT_FUZZ_PARALLEL=1 runs the targets at once, one processor each, and prints each one's output
# when it ends: every target for 300 s then takes five minutes, not forty.
if [ "${VNT_FUZZ_PARALLEL:-0}" = 1 ]; then
  declare -A pids=()
  for target in "${TARGETS[@]}"; do rm -f "$BUILD_DIR/$target.out" "$BUILD_DIR/$target.log"; done
  unprinted=("${TARGETS[@]}")
  for target in "${TARGETS[@]}"; do
    start_job fuzz_target "$target" >"$BUILD_DIR/$target.log" 2>&1
    pids[$target]=$!
  done
  failed=()
  for target in "${TARGETS[@]}"; do
    wait "${pids[$target]}" || failed+=("$target")
    cat "$BUILD_DIR/$target.log"
    print_output "$target"
    unprinted=("${unprinted[@]:1}")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]}" >&2
    exit 1
  fi
else
  for target in "${TARGETS[@]}"; do
    rm -f "$BUILD_DIR/$target.out"
    unprinted=("$target")
    # A job, so that a signal to this script is taken at once, not after the target.
    start_job fuzz_target "$target"
    status=0
    wait $! || status=$?
    print_output "$target"
    unprinted=()
    [ "$status" = 0 ] || exit "$status"
  done
fi
