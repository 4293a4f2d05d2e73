#!/usr/bin/env bash
# Builds every target and runs every test: the native build (core, virtual camera,
# command-line reader, Qt window, libgphoto2 backend), the core again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets, and the Windows
# builds under wine64.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all || exit 1

passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Adds a ctest run's counts ("N% tests passed, F tests failed out of T").
count_ctest() {
  local line total fails
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  fails=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - fails)); failed=$((failed + fails))
}

# Adds a script's counts from its closing "N passed, N failed" line.
count_plain() {
  local line
  line=$(grep -E '[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
  passed=$((passed + $(grep -oE '[0-9]+ passed' <<<"$line" | grep -oE '[0-9]+')))
  failed=$((failed + $(grep -oE '[0-9]+ failed' <<<"$line" | grep -oE '[0-9]+')))
}

step() { echo; echo "==> $*"; }

# Debian's exiv2 source, fetched once: real camera files for the photo tests and the
# source the Windows builds compile libexiv2 from.
step "photo fixtures"
bash scripts/fetch-photo-fixtures.sh || { echo "fetching the photo fixtures failed"; failed=$((failed + 1)); }

step "native build"
if cmake --preset native && cmake --build --preset native -j2; then
  step "native tests"
  ctest --preset native -j2 2>&1 | tee "$log"
  count_ctest
else
  echo "native build failed"; failed=$((failed + 1))
fi

step "core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
if cmake --preset sanitize -DFRAMETICK_CORE_ONLY=ON && cmake --build --preset sanitize -j2; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize -j2 2>&1 | tee "$log"
  count_ctest
else
  echo "sanitizer build failed"; failed=$((failed + 1))
fi

# The fuzz targets (clang's libFuzzer), each over its committed seeds for a bounded
# number of inputs: a crash, a leak, a hang or a failed check fails its test.
step "fuzz targets"
if cmake --preset fuzz && cmake --build --preset fuzz -j2; then
  ctest --preset fuzz -j2 2>&1 | tee "$log"
  count_ctest
else
  echo "fuzz build failed"; failed=$((failed + 1))
fi

for script in scripts/test-windows.sh scripts/screenshot-linux.sh; do
  [ -f "$script" ] || continue
  step "$script"
  bash "$script" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  before=$failed
  if grep -qE '[0-9]+ passed, [0-9]+ failed' "$log"; then count_plain; elif [ "$status" -eq 0 ]; then passed=$((passed + 1)); fi
  # A script that failed without counting it still fails the run.
  if [ "$status" -ne 0 ] && [ "$failed" -eq "$before" ]; then failed=$((failed + 1)); fi
done

echo
echo "frametick: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
