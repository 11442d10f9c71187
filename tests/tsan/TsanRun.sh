#!/usr/bin/env bash
# Runs a test program of a ThreadSanitizer build and judges what the sanitizer reports: the
# program's output, then every failing report in full and the count of each kind
# (TsanReports.awk says which reports pass). The sanitizer writes its reports, the program's and
# those of the children it starts, into a folder of the current folder named after the program
# and its arguments (FOLDER/report.PID); the program's output is FOLDER/output.txt, what every
# thread runs and the native stack of its creation and of each pool task's hand-over
# FOLDER/origins (tests/tsan/ThreadOrigins.cpp).
# Usage: tests/tsan/TsanRun.sh PROGRAM [ARGUMENTS ...]
set -uo pipefail
program=$1
folder="$PWD/$(basename "$program")-$(printf '%s\n' "$@" | cksum | cut -d' ' -f1)-tsan"
rm -rf "$folder"
mkdir -p "$folder"
VNT_THREAD_ORIGINS="$folder/origins" TSAN_OPTIONS="history_size=7:suppress_equal_addresses=0:${TSAN_OPTIONS:+$TSAN_OPTIONS:}log_path=$folder/report" "$@" >"$folder/output.txt" 2>&1
status=$?
cat "$folder/output.txt"
shopt -s nullglob
reports=("$folder"/report.*)
echo "tsan: the reports: $folder"
awk -v status="$status" -v output="$folder/output.txt" -v origins="$folder/origins" \
  -f "$(dirname "$0")/TsanReports.awk" "$folder/output.txt" "${reports[@]}"
