#!/usr/bin/env bash
# Reads every file of a corpus (exiv2's test/data: real camera files and crash
# reproducers for metadata parsers) with frametick-cli --photo, built with the
# sanitizers, and fails on any sanitizer report, crash, hang or file left unread.
# Usage: photo-corpus.sh FRAMETICK-CLI CORPUS-FOLDER [SECONDS-FOR-THE-RUN]
set -uo pipefail
cli=$1
corpus=$2
limit=${3:-600}
if [ ! -d "$corpus" ]; then
  echo "$corpus is missing: fetch it with scripts/fetch-photo-fixtures.sh"
  exit 1
fi

# A sanitizer report ends the process with its own status, apart from ours (0 and 1).
export ASAN_OPTIONS="exitcode=86:detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="exitcode=86:halt_on_error=1:print_stacktrace=1"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# Sanitizer reports and crashes, whoever prints them: ours start at the line's start.
faults='^(==[0-9]+==ERROR|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer)|runtime error: |^frametick-cli: the reading stopped'

files=$(find "$corpus" -type f | wc -l)
timeout --signal=KILL "$limit" "$cli" --photo "$corpus" --json >"$out" 2>"$err"
status=$?
read_count=$(wc -l <"$out")
with_count=$(grep -c '"shutter_count":[0-9]' "$out")
echo "$read_count of $files files read, $with_count with a count, exit status $status"

failed=0
case $status in
  0 | 1) ;;
  137) echo "FAIL: the run did not end within $limit s"; failed=1 ;;
  86) echo "FAIL: a sanitizer reported a fault"; failed=1 ;;
  *) echo "FAIL: the run ended with status $status (a crash?)"; failed=1 ;;
esac
if grep -qE "$faults" "$err"; then
  echo "FAIL: sanitizer reports:"
  grep -E -A30 "$faults" "$err" | head -n 200
  failed=1
fi
if [ "$read_count" -ne "$files" ]; then
  echo "FAIL: $files files in the corpus, but $read_count readings"
  failed=1
fi

if [ "$failed" -ne 0 ]; then
  # Name the files at fault: each alone, with a limit of its own.
  echo "Reading each file alone:"
  find "$corpus" -type f | sort | while read -r file; do
    timeout --signal=KILL 60 "$cli" --photo "$file" --json >/dev/null 2>"$err"
    s=$?
    if [ "$s" -gt 1 ] || grep -qE "$faults" "$err"; then echo "  $file: status $s"; fi
  done
  exit 1
fi
echo "no sanitizer report, crash or hang"
