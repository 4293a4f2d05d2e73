#!/usr/bin/env bash
# The Windows checks that need a window: builds the Windows programs for x86-64 and
# i686 (and an x86-64 build without the style) with the test EDSDK.DLL, then
# drives frametick.exe from outside under Wine and Xvfb, the i686 release under
# the 32-bit wine, the x86-64 build under wine64. Saves the screenshot
# docs/screenshots/windows.png from the i686 program. Ends with "N passed, N failed".
# The checks without a window (unit suites, headers, the command-line reader
# against the native one, memory reads) are the Windows builds' ctest tests:
# ctest --preset mingw-x64, ctest --preset mingw-i686.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

passed=0
failed=0
pass() { echo "PASS $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }
summary() {
  echo
  echo "windows: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
step() { echo; echo "--> $*"; }

native_cli=${FRAMETICK_NATIVE_CLI:-$root/build/native/app/cli/frametick-cli}
launcher=$root/cmake/wine-run.sh

# --- builds ---------------------------------------------------------------------
step "builds"
build() {  # name, configure arguments...
  local name=$1; shift
  if cmake "$@" >"build/$name.configure.log" 2>&1 && cmake --build "build/$name" -j2 >"build/$name.build.log" 2>&1; then
    pass "build $name"
  else
    fail "build $name (see build/$name.configure.log and build/$name.build.log)"
    tail -n 30 "build/$name.build.log" 2>/dev/null
    return 1
  fi
}
mkdir -p build
# The Windows builds compile libexiv2 from Debian's exiv2 source, once per build tree.
bash scripts/fetch-photo-fixtures.sh >/dev/null || fail "fetch the exiv2 source"
build mingw-x64 --preset mingw-x64; x64_ok=$?
build mingw-i686 --preset mingw-i686; i686_ok=$?
build mingw-x64-nostyle -S . -B build/mingw-x64-nostyle -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DFRAMETICK_WITH_STYLE=OFF -DFRAMETICK_WERROR=ON \
  -DBUILD_TESTING=OFF -DFRAMETICK_EXIV2_PREBUILT="$root/build/mingw-x64/exiv2"; nostyle_ok=$?

# A web address with more than scheme and host is refused at configure time.
for address in "https://frametick.example/path" "ftp://frametick.example" "frametick.example" "https://"; do
  if cmake -S . -B build/mingw-x64-badaddress -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
       -DBUILD_TESTING=OFF "-DFRAMETICK_WEB_ADDRESS=$address" >/dev/null 2>&1; then
    fail "the build refuses the web address '$address'"
  else
    pass "the build refuses the web address '$address'"
  fi
  rm -rf build/mingw-x64-badaddress
done

if [ "$nostyle_ok" -eq 0 ]; then
  tests/windows/check-headers.sh x86_64-w64-mingw32-objdump PE32+ no-style \
    build/mingw-x64-nostyle/app/windows/frametick.exe && passed=$((passed + 1)) || failed=$((failed + 1))
fi

# --- the 32-bit wine -------------------------------------------------------------
i686_runs=1
if ! "$launcher" --can-run-32; then
  i686_runs=0
  echo
  echo "*********************************************************************************"
  echo "*** SKIPPED: the i686 release's window checks. This machine cannot run 32-bit  ***"
  echo "*** programs: '/usr/lib/wine/wine --version' fails (no wine32:i386, or a kernel ***"
  echo "*** without IA-32 emulation). Counted as a failure.                            ***"
  echo "*********************************************************************************"
  fail "i686 window checks skipped: no 32-bit Wine on this machine"
fi
[ "$i686_ok" -eq 0 ] || i686_runs=0

# --- display ---------------------------------------------------------------------
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

xvfb_pid=
prefixes=()
cleanup() {
  local prefix
  for prefix in "${prefixes[@]}"; do WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export DISPLAY=":$n"
    break
  done
fi

# --- the window, for one architecture ------------------------------------------------
# Sets up the architecture's own prefix ($1: x64 or i686) and runs every window
# check against its frametick.exe.
window_checks() {
  local arch=$1 tree=$root/build/mingw-$1 wine=/usr/lib/wine/wine64 wineArch=win64
  if [ "$arch" = i686 ]; then wine=/usr/lib/wine/wine; wineArch=win32; fi
  export WINEPREFIX=$root/build/wine-$arch
  prefixes+=("$WINEPREFIX")
  local run=$tree/wine-run
  rm -rf "$run" && mkdir -p "$run"
  cp "$tree/app/windows/frametick.exe" "$tree/app/cli/frametick-cli.exe" \
     "$tree/camera/windows/testdll/dll/EDSDK.DLL" \
     "$tree/tests/windows/frametick-driver.exe" "$tree/tests/windows/frametick-link-recorder.exe" \
     "$tree/tests/windows/frametick-exception-probe.exe" "$run/"

  # A fresh prefix, then one persistent server for every run in it: without it a
  # program now and then starts while the last one's server is exiting, and prints nothing.
  if ! WINEARCH=$wineArch "$launcher" --up "$wineArch"; then
    fail "$arch: no Wine prefix in $WINEPREFIX"
    return
  fi
  # Wine draws the title bar itself (there is no window manager under Xvfb), and our
  # recorder stands in for the browser.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  set_dpi() {
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    "$wine" reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  }
  set_dpi 96
  for scheme in https http; do
    "$wine" reg add "HKLM\\Software\\Classes\\$scheme\\shell\\open\\command" /ve \
      /d "\"$(winpath "$run/frametick-link-recorder.exe")\" \"%1\"" /f >/dev/null 2>&1
  done

  # Runs a test program and adds up its PASS and FAIL lines, each marked with the
  # architecture. Output goes through a file: a program the driver starts inherits
  # its standard output, and a pipe would stay open until that program ends.
  wine_checks() {
    local out
    (cd "$run" && timeout 180 "$wine" "$@" >"$run/checks.out" 2>/dev/null)
    out=$(tr -d '\r' <"$run/checks.out" | sed -E "s/^(PASS|FAIL) /\\1 $arch: /")
    echo "$out"
    passed=$((passed + $(grep -c '^PASS' <<<"$out")))
    failed=$((failed + $(grep -c '^FAIL' <<<"$out")))
    if ! grep -q '^PASS\|^FAIL' <<<"$out"; then fail "$arch: $* printed nothing"; fi
  }
  drive() { wine_checks frametick-driver.exe "$@"; }

  step "frametick.exe ($arch)"
  local scenario=tests/scenarios/good.json
  export FRAMETICK_LINK_RECORD; FRAMETICK_LINK_RECORD=$(winpath "$run/links.txt")
  export FRAMETICK_VIRTUAL_CAMERA; FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/$scenario")
  "$native_cli" --virtual-camera="$scenario" --json >"$run/expected.json" 2>/dev/null
  drive start "$(winpath "$run/frametick.exe")"
  drive layout
  drive connect "$(winpath "$run/expected.json")"

  # The README's picture is of the release users run, the i686 program.
  if [ "$arch" = i686 ]; then
    (cd "$run" && "$wine" frametick-driver.exe rect >"$run/rect.out" 2>/dev/null)
    local geometry; geometry=$(tr -d '\r' <"$run/rect.out")
    mkdir -p docs/screenshots
    if [ -n "$geometry" ] && xwd -root -silent | convert xwd:- -crop "$geometry" +repage -strip -define png:exclude-chunks=date,time docs/screenshots/windows.png; then
      pass "$arch: screenshot docs/screenshots/windows.png ($geometry)"
    else
      fail "$arch: screenshot"
    fi
  fi

  drive about
  drive cursor
  drive link "$(winpath "$run/links.txt")"
  drive close

  # A camera without a shutter counter: the other fields still fill, Edit4 stays empty.
  FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/tests/scenarios/no-shutter-counter.json")
  "$native_cli" --virtual-camera=tests/scenarios/no-shutter-counter.json --json >"$run/expected2.json" 2>/dev/null
  drive start "$(winpath "$run/frametick.exe")"
  drive connect "$(winpath "$run/expected2.json")"
  drive close

  # The layout at 144 dpi.
  set_dpi 144
  drive start "$(winpath "$run/frametick.exe")"
  drive dpi 144
  drive close
  set_dpi 96

  # Exceptions from event handlers, through the application object.
  step "exceptions from event handlers ($arch)"
  wine_checks frametick-exception-probe.exe

  # The build without the style, under wine64 only: its checks are of resources.
  if [ "$arch" = x64 ] && [ "$nostyle_ok" -eq 0 ]; then
    step "frametick.exe built without the Auric style"
    local nostyle=$root/build/mingw-x64-nostyle/wine-run
    rm -rf "$nostyle" && mkdir -p "$nostyle"
    cp build/mingw-x64-nostyle/app/windows/frametick.exe build/mingw-x64-nostyle/camera/windows/testdll/dll/EDSDK.DLL "$nostyle/"
    drive styleless "$(winpath "$nostyle/frametick.exe")"
  fi
  "$launcher" --down
}

if [ ! -x "$native_cli" ]; then
  fail "no native frametick-cli at $native_cli (build the native preset first)"
  summary; exit 1
fi
if [ "$x64_ok" -eq 0 ]; then window_checks x64; fi
if [ "$i686_runs" -eq 1 ]; then window_checks i686; fi

summary
