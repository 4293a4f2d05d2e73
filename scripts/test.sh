#!/usr/bin/env bash
# Builds every target and runs every test: the native build (core, virtual camera,
# command-line reader, Qt window, libgphoto2 backend), the core again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets, the Windows
# builds under Wine (x86-64 and the i686 release), the packages users install, and
# the web page in Chromium.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all || exit 1

# The photos and cameras the tests read are recorded in a history of the run's own,
# never in the user's (~/.local/share/frametick); tests of the history name their own.
export XDG_DATA_HOME=$PWD/build/test-data-home
rm -rf "$XDG_DATA_HOME" && mkdir -p "$XDG_DATA_HOME"

passed=0
failed=0
skipped=0

# A test run writes nothing into the checkout but its build trees (ignored) and the
# README's screenshots, which the window checks take on purpose: a file a test left
# there (a history a Windows check named by its Windows path, once) fails the run.
checkout_files() { git status --porcelain --untracked-files=all -- . ':(exclude)docs/screenshots' 2>/dev/null; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then checkout_before=$(checkout_files); fi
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
  skipped=$((skipped + $(grep -oE '[0-9]+ skipped' <<<"$line" | grep -oE '[0-9]+' || echo 0)))
}

step() { echo; echo "==> $*"; }

# Builds use every core the machine has; tests run at most eight at a time, since
# the Wine and server tests start processes of their own.
jobs=${FRAMETICK_JOBS:-$(nproc 2>/dev/null || echo 2)}
test_jobs=$(( jobs < 8 ? jobs : 8 ))
export FRAMETICK_JOBS=$jobs

# The i686 runs on a machine that cannot run 32-bit programs.
skip_i686() {
  if [ "${FRAMETICK_REQUIRE_I686:-0}" = 1 ]; then
    echo "*** FRAMETICK_REQUIRE_I686=1: counted as a failure."; failed=$((failed + 1))
  else
    echo "*** Counted as skipped (FRAMETICK_REQUIRE_I686=1 makes it a failure)."; skipped=$((skipped + 1))
  fi
}

# Debian's exiv2 source, fetched once: real camera files for the photo tests and the
# source the Windows builds compile libexiv2 from; and Debian's SQLite source, which
# the Windows builds compile for the history.
step "photo fixtures and the Windows builds' sources"
bash scripts/fetch-photo-fixtures.sh || { echo "fetching the photo fixtures failed"; failed=$((failed + 1)); }
bash scripts/fetch-exiftool-fixtures.sh || { echo "fetching ExifTool's sample files failed"; failed=$((failed + 1)); }
bash scripts/fetch-sqlite-source.sh || { echo "fetching the SQLite source failed"; failed=$((failed + 1)); }
# Debian's libgphoto2 source, of which the native build compiles its own ptp2 driver.
bash scripts/fetch-libgphoto2-source.sh || { echo "fetching the libgphoto2 source failed"; failed=$((failed + 1)); }

# libpq and OpenSSL for the Windows builds take minutes to compile: begun now, beside
# the native builds and tests, for both architectures; the Windows builds wait for it.
step "libpq and OpenSSL for the Windows builds (in the background)"
mkdir -p build
bash scripts/build-libpq-windows.sh >build/libpq-windows.log 2>&1 &
libpq_windows=$!

step "native build"
if cmake --preset native && cmake --build --preset native -j"$jobs"; then
  step "native tests"
  ctest --preset native -j"$test_jobs" 2>&1 | tee "$log"
  count_ctest
else
  echo "native build failed"; failed=$((failed + 1))
fi

step "core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
if cmake --preset sanitize -DFRAMETICK_CORE_ONLY=ON && cmake --build --preset sanitize -j"$jobs"; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize -j"$test_jobs" 2>&1 | tee "$log"
  count_ctest
else
  echo "sanitizer build failed"; failed=$((failed + 1))
fi

# The fuzz targets (clang's libFuzzer), each over its committed seeds for a bounded
# number of inputs: a crash, a leak, a hang or a failed check fails its test.
step "fuzz targets"
if cmake --preset fuzz && cmake --build --preset fuzz -j"$jobs"; then
  ctest --preset fuzz -j"$test_jobs" 2>&1 | tee "$log"
  count_ctest
else
  echo "fuzz build failed"; failed=$((failed + 1))
fi

# The Windows builds' ctest suites under Wine: the core's unit tests built for
# Windows, the programs' headers, the command-line reader against the native one,
# guarded memory reads. The i686 release needs the 32-bit wine; a machine that
# cannot run 32-bit programs (some virtual machines refuse them whatever the
# kernel offers) skips those runs and says so loudly. They count as skipped, or as
# a failure where FRAMETICK_REQUIRE_I686=1 says this machine must run them.
step "libpq and OpenSSL for the Windows builds"
wait "$libpq_windows" || { echo "building libpq for Windows failed"; failed=$((failed + 1)); }
cat build/libpq-windows.log
for preset in mingw-x64 mingw-i686; do
  step "$preset build and tests under Wine"
  only=()
  if [ "$preset" = mingw-i686 ] && ! cmake/wine-run.sh --can-run-32; then
    echo "*** SKIPPED: the i686 tests under Wine (only its header checks run). This machine"
    echo "*** cannot run 32-bit programs: '/usr/lib/wine/wine --version' fails."
    skip_i686
    only=(-L headers)
  fi
  if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j"$jobs"; then
    ctest --preset "$preset" -j"$test_jobs" "${only[@]}" 2>&1 | tee "$log"
    count_ctest
  else
    echo "$preset build failed"; failed=$((failed + 1))
  fi
done

# A script's counts from its output in $log and its exit status: its closing
# "N passed, N failed" line, or one pass for a script that counts nothing; a script
# that failed without counting it still fails the run.
count_script() {  # exit status
  local before=$failed
  if grep -qE '[0-9]+ passed, [0-9]+ failed' "$log"; then count_plain; elif [ "$1" -eq 0 ]; then passed=$((passed + 1)); fi
  if [ "$1" -ne 0 ] && [ "$failed" -eq "$before" ]; then failed=$((failed + 1)); fi
}
run_script() {  # script: run in the foreground, counted
  [ -f "$1" ] || return 0
  step "$1"
  bash "$1" 2>&1 | tee "$log"
  count_script "${PIPESTATUS[0]}"
}
# A script that mostly waits (Wine's windows, a browser) runs beside the steps after
# it: begin_script starts it with its output in build/NAME.log, end_script waits for
# it, shows that output and counts it. Scripts begun together must not share a tree
# they build in or a display they pick.
declare -A background_pids=()
begin_script() {  # script
  [ -f "$1" ] || return 0
  step "$1 (begun in the background; its output follows at its end)"
  bash "$1" >"build/$(basename "$1" .sh).log" 2>&1 &
  background_pids[$1]=$!
}
end_script() {  # script
  [ -n "${background_pids[$1]:-}" ] || return 0
  local status=0
  wait "${background_pids[$1]}" || status=$?
  unset "background_pids[$1]"
  step "$1 (its output)"
  cp "build/$(basename "$1" .sh).log" "$log"
  cat "$log"
  count_script "$status"
}

# The window checks under Wine wait on windows far more than they compute: they run
# beside the Release build of the packages (a tree of its own).
begin_script scripts/test-windows.sh
run_script scripts/test-packages.sh
end_script scripts/test-windows.sh
run_script scripts/screenshot-linux.sh
# The web page's module, built once, and its tests in Chromium.
run_script scripts/test-web.sh

if [ -n "${checkout_before+set}" ]; then
  step "the checkout after the run"
  checkout_after=$(checkout_files)
  if [ "$checkout_after" = "$checkout_before" ]; then
    passed=$((passed + 1))
  else
    echo "FAIL the run changed the checkout (git status --porcelain, before and after):"
    diff <(printf '%s\n' "$checkout_before") <(printf '%s\n' "$checkout_after") | grep '^[<>]'
    failed=$((failed + 1))
  fi
fi

echo
echo "frametick: $passed passed, $failed failed, $skipped skipped"
[ "$skipped" -eq 0 ] || echo "frametick: SKIPPED: the i686 runs under Wine; this machine cannot run 32-bit programs"
[ "$failed" -eq 0 ]
