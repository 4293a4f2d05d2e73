#!/usr/bin/env bash
# The Windows checks that need a window: builds the Windows programs for x86-64 and
# i686 (the x86-64 tree also links the program without the style) with the test EDSDK.DLL, then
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
skipped=0
pass() { echo "PASS $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }
summary() {
  echo
  echo "windows: $passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ]
}
step() { echo; echo "--> $*"; }

native_cli=${FRAMETICK_NATIVE_CLI:-$root/build/native/app/cli/frametick-cli}
launcher=$root/cmake/wine-run.sh

# --- builds ---------------------------------------------------------------------
step "builds"
build() {  # name, configure arguments...
  local name=$1; shift
  # A tree already configured (test.sh built it just before) is not configured again:
  # its build re-runs CMake where a CMakeLists changed, and test.sh makes packages
  # from the i686 tree meanwhile.
  if { [ -f "build/$name/build.ninja" ] || cmake "$@" >"build/$name.configure.log" 2>&1; } && cmake --build "build/$name" -j"${FRAMETICK_JOBS:-$(nproc 2>/dev/null || echo 2)}" >"build/$name.build.log" 2>&1; then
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
nostyle_ok=0
build mingw-x64 --preset mingw-x64; x64_ok=$?
# FRAMETICK_MENU_ONLY=1: the context menu's checks alone, FRAMETICK_EDSDK_ONLY=1 the
# programs without EDSDK.DLL alone; x86-64 only, while working on them.
if [ "${FRAMETICK_MENU_ONLY:-0}" = 1 ] || [ "${FRAMETICK_EDSDK_ONLY:-0}" = 1 ]; then
  i686_ok=1 nostyle_ok=1
else
build mingw-i686 --preset mingw-i686; i686_ok=$?
fi
# The build without the style is a target of the x86-64 tree (its headers are checked
# by that tree's ctest, windows-resources-nostyle).
nostyle_exe=build/mingw-x64/app/windows/nostyle/frametick.exe
if [ "$x64_ok" -eq 0 ] && [ "${nostyle_ok:-0}" -eq 0 ] && [ -f "$nostyle_exe" ]; then nostyle_ok=0; else nostyle_ok=1; fi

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

# --- the 32-bit wine -------------------------------------------------------------
i686_runs=1
if ! "$launcher" --can-run-32; then
  i686_runs=0
  echo
  echo "*********************************************************************************"
  echo "*** SKIPPED: the i686 release's window checks. This machine cannot run 32-bit  ***"
  echo "*** programs: '/usr/lib/wine/wine --version' fails (no wine32:i386, or a kernel ***"
  echo "*** without IA-32 emulation, or a virtual machine that refuses 32-bit code).   ***"
  echo "*********************************************************************************"
  if [ "${FRAMETICK_REQUIRE_I686:-0}" = 1 ]; then
    fail "i686 window checks skipped: no 32-bit Wine on this machine (FRAMETICK_REQUIRE_I686=1)"
  else
    skipped=$((skipped + 1))
  fi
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
source "$root/tests/windows/xvfb.sh"
start_display 90 120

# --- the context menu, for one architecture ---------------------------------------------
# Runs inside window_checks: $run, $wine, $arch, drive and wine_checks are its.
menu_checks() {
  local scenario=$root/tests/scenarios/good.json fixtures=$root/build/exiv2-source/test/data
  local saved=$run/saved today; today=$(date -u +%F)
  rm -rf "$saved" && mkdir -p "$saved"
  rm -f "$run"/menu-history.sqlite* "$run"/cli-history*.sqlite* "$run/links.txt"
  export FRAMETICK_VIRTUAL_CAMERA; FRAMETICK_VIRTUAL_CAMERA=$(winpath "$scenario")
  export FRAMETICK_HISTORY; FRAMETICK_HISTORY=$(winpath "$run/menu-history.sqlite")
  # Pages the window offers to open go to our recorder, as the link's addresses do.
  export FRAMETICK_LINK_RECORD; FRAMETICK_LINK_RECORD=$(winpath "$run/links.txt")
  "$wine" reg add 'HKLM\Software\Classes\.html' /ve /d FrametickTestPage /f >/dev/null 2>&1
  "$wine" reg add 'HKLM\Software\Classes\FrametickTestPage\shell\open\command' /ve \
    /d "\"$(winpath "$run/frametick-link-recorder.exe")\" \"%1\"" /f >/dev/null 2>&1
  # frametick-cli.exe on the same reading, with a history of its own each time.
  cli() {  # output file, arguments...
    local out=$1; shift
    (cd "$run" && FRAMETICK_HISTORY=$(winpath "$run/cli-history-$RANDOM.sqlite") timeout 120 "$wine" frametick-cli.exe "$@" \
       >"$out" 2>"$out.err")
  }
  # Two pages alike but for the moments they were made and read.
  same_page() {  # name, window's page, reader's page
    python3 - "$@" <<'PY'
import re, sys
name, ours, theirs = sys.argv[1:4]
stamp = re.compile(r"\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?")
def load(path):
    try:
        return stamp.sub("TIME", open(path, encoding="utf-8").read())
    except OSError as error:
        return "unreadable: %s" % error
a, b = load(ours), load(theirs)
points = lambda page: re.findall(r'data-count="(\d+)"', page)
if a == b and points(a):
    print("PASS %s: the saved page is the one frametick-cli.exe --report writes (points %s)" % (name, ",".join(points(a))))
else:
    at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    print("FAIL %s: the saved page differs from frametick-cli.exe --report at %d: window %r, reader %r"
          % (name, at, a[max(0, at - 80):at + 80], b[max(0, at - 80):at + 80]))
PY
  }
  page_check() {
    local out; out=$(same_page "$@" | sed -E "s/^(PASS|FAIL) /\\1 $arch: /")
    echo "$out"
    passed=$((passed + $(grep -c '^PASS' <<<"$out")))
    failed=$((failed + $(grep -c '^FAIL' <<<"$out")))
  }
  # The first block of frametick-cli.exe --photo's plain output: the photo's own.
  first_block() { python3 -c 'import sys; t = open(sys.argv[1], "rb").read(); print(end=""); sys.stdout.buffer.write(t.split(b"\r\n\r\n")[0] + b"\r\n")' "$1"; }

  drive start "$(winpath "$run/frametick.exe")"
  drive tip
  drive menu empty
  # A camera reading.
  "$native_cli" --no-history --virtual-camera="$scenario" --json >"$run/expected.json" 2>/dev/null
  drive connect "$(winpath "$run/expected.json")"
  drive menu reading
  cli "$run/camera-plain.txt" --no-history
  drive copy "$(winpath "$run/camera-plain.txt")"
  drive save-report "$(winpath "$saved/camera.html")" "Canon EOS 7D 0580123456 $today.html"
  cli "$run/camera-cli.out" --report "$(winpath "$saved/camera-cli.html")"
  page_check "the camera's report" "$saved/camera.html" "$saved/camera-cli.html"
  if grep -qF "$(winpath "$saved/camera.html")" "$run/links.txt" 2>/dev/null; then
    pass "$arch: Yes opens the saved page in the default browser"
  else
    fail "$arch: the saved page was not opened: $(tail -n 2 "$run/links.txt" 2>/dev/null)"
  fi
  drive save-refused "$(winpath "$saved/held.html")" "$(winpath "$run/frametick-cli.exe")"
  # A reading without a count is copied as the reader prints it (its notes say why there
  # is no count); it has no report.
  drive close
  FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/tests/scenarios/no-shutter-counter.json")
  "$native_cli" --no-history --virtual-camera="$root/tests/scenarios/no-shutter-counter.json" --json \
    >"$run/no-count.json" 2>/dev/null
  drive start "$(winpath "$run/frametick.exe")"
  drive connect "$(winpath "$run/no-count.json")"
  drive menu no-count
  cli "$run/no-count-plain.txt" --no-history
  drive copy "$(winpath "$run/no-count-plain.txt")"
  FRAMETICK_VIRTUAL_CAMERA=$(winpath "$scenario")

  if [ -d "$fixtures" ]; then
    # Photos with the history off, in the window and the reader alike: each page shows
    # the one reading, whatever bodies of the model came before.
    drive close
    FRAMETICK_HISTORY=off
    drive start "$(winpath "$run/frametick.exe")"
    # A photo chosen in Open Photos, read as a drop is, then copied and reported.
    local photo=exiv2-nikon-d70.jpg
    cp "$fixtures/$photo" "$saved/$photo"
    "$native_cli" --no-history --photo "$saved/$photo" --json >"$run/photo.json" 2>/dev/null
    drive open-photos "$(winpath "$saved/$photo")"
    drive dropped "$(winpath "$run/photo.json")" "$photo"
    cli "$run/photo-plain.txt" --no-history --photo "$(winpath "$saved/$photo")"
    first_block "$run/photo-plain.txt" >"$run/photo-block.txt"
    drive copy "$(winpath "$run/photo-block.txt")"
    drive save-report "$(winpath "$saved/photo.html")"
    cli "$run/photo-cli.out" --no-history --photo "$(winpath "$saved/$photo")" --report "$(winpath "$saved/photo-cli.html")"
    page_check "the photo's report" "$saved/photo.html" "$saved/photo-cli.html"

    # Several photos in one Open Photos: the first with a count shows.
    printf 'not a photo\n' >"$saved/notes.txt"
    drive open-photos "$(winpath "$saved/notes.txt")" "$(winpath "$saved/$photo")"
    drive dropped "$(winpath "$run/photo.json")" notes.txt "$photo"

    # A hostile owner and serial: markup, bidirectional controls, a device's name and
    # 4 KiB. The copied text and the page escape them as the reader does; the name
    # proposed is safe.
    local hostile=$saved/hostile.jpg long
    long=$(head -c 4096 /dev/zero | tr '\0' 'A')
    if exiftool -q -o "$hostile" "-OwnerName=<script>alert(1)</script> $(printf '\u202e')gpj.exe $long" \
         "-SerialNumber=CON/..\\$(printf '\u202e')<b>1</b>$long" "$fixtures/$photo" >/dev/null 2>&1; then
      "$native_cli" --no-history --photo "$hostile" --json >"$run/hostile.json" 2>/dev/null
      drive open-photos "$(winpath "$hostile")"
      cli "$run/hostile-plain.txt" --no-history --photo "$(winpath "$hostile")"
      first_block "$run/hostile-plain.txt" >"$run/hostile-block.txt"
      drive copy "$(winpath "$run/hostile-block.txt")"
      drive save-report "$(winpath "$saved/hostile.html")"
      cli "$run/hostile-cli.out" --no-history --photo "$(winpath "$hostile")" --report "$(winpath "$saved/hostile-cli.html")"
      page_check "a hostile owner and serial's report" "$saved/hostile.html" "$saved/hostile-cli.html"
      if grep -q '<script>\|<b>1</b>' "$saved/hostile.html"; then
        fail "$arch: the hostile texts reached the page as markup"
      else
        pass "$arch: the hostile texts reach the page escaped"
      fi
    else
      fail "$arch: exiftool could not write the hostile photo"
    fi
  fi

  # The window with its menu open, for the README: the last architecture to run's.
  if [ "$arch" = i686 ] || [ "$i686_runs" -eq 0 ]; then
    drive connect "$(winpath "$run/expected.json")"
    (cd "$run" && "$wine" frametick-driver.exe show-menu >"$run/menu-rect.out" 2>/dev/null)
    local geometry; geometry=$(tr -d '\r' <"$run/menu-rect.out")
    if [ -n "$geometry" ] && xwd -root -silent | convert xwd:- -crop "$geometry" +repage -strip -define png:exclude-chunks=date,time docs/screenshots/windows-menu.png; then
      pass "$arch: screenshot docs/screenshots/windows-menu.png ($geometry)"
    else
      fail "$arch: screenshot of the open menu"
    fi
    (cd "$run" && "$wine" frametick-driver.exe hide-menu >/dev/null 2>&1)
  fi
  drive close
  unset FRAMETICK_HISTORY
}

# --- without EDSDK.DLL, for one architecture ---------------------------------------------
# Both programs in a folder of their own without EDSDK.DLL, started from $run, which has
# the test EDSDK.DLL: the window starts and reads a photo, Connect says in the status
# what frametick-cli.exe notes, and the copy in the current folder is never loaded.
# Runs inside window_checks, as menu_checks does.
edsdk_checks() {
  local nodll=$run/no-edsdk fixtures=$root/build/exiv2-source/test/data photo=exiv2-nikon-d70.jpg
  local log=$run/edsdk-loads.txt note
  rm -rf "$nodll" "$log" && mkdir -p "$nodll"
  cp "$run/frametick.exe" "$run/frametick-cli.exe" "$nodll/"
  export FRAMETICK_EDSDK_LOAD_LOG; FRAMETICK_EDSDK_LOAD_LOG=$(winpath "$log")
  export FRAMETICK_VIRTUAL_CAMERA; FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/tests/scenarios/good.json")
  export FRAMETICK_HISTORY=off
  "$native_cli" --no-history --photo "$fixtures/$photo" --json >"$run/photo.json" 2>/dev/null
  drive start "$(winpath "$nodll/frametick.exe")" "$(winpath "$fixtures/$photo")"
  drive dropped "$(winpath "$run/photo.json")" "$photo"
  (cd "$run" && timeout 120 "$wine" "$(winpath "$nodll/frametick-cli.exe")" --json >"$run/no-edsdk.json" 2>/dev/null)
  note=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8"))["note"] or "")' \
           "$run/no-edsdk.json" 2>/dev/null)
  if [[ "$note" == *EDSDK.DLL* ]]; then
    pass "$arch: frametick-cli.exe without EDSDK.DLL notes why there is no count: $note"
  else
    fail "$arch: frametick-cli.exe without EDSDK.DLL gave no note on it: $(head -c 400 "$run/no-edsdk.json")"
  fi
  drive connect-status "Error! $note"
  drive close
  if [ -s "$log" ]; then
    fail "$arch: an EDSDK.DLL beside neither program was loaded: $(tr -d '\r' <"$log" | xargs)"
  else
    pass "$arch: the EDSDK.DLL in the current folder was never loaded"
  fi
  unset FRAMETICK_EDSDK_LOAD_LOG FRAMETICK_HISTORY
}

# --- cameras over WPD, for one architecture ----------------------------------------------
# The test double PortableDeviceDouble.dll registered in the prefix, frametick.exe in a
# folder without EDSDK.DLL, started from $run (which has the test EDSDK.DLL): Connect
# reads a Fujifilm, an OM System and a card body from the emulator over WPD and shows
# what the native reader reads over libgphoto2, and the EDSDK.DLL in the current
# folder is never loaded. The double is unregistered afterwards. Runs inside
# window_checks, after edsdk_checks (whose folder without EDSDK.DLL it uses).
wpd_checks() {
  local nodll=$run/no-edsdk dll=$tree/tests/wpd/PortableDeviceDouble.dll log=$run/wpd-edsdk-loads.txt
  local emulator=${FRAMETICK_EMULATOR:-$root/build/native/tests/ptpip/frametick-eos-emulator}
  local fixtures=$root/build/exiv2-source/test/data body port emulator_pid
  if [ ! -x "$emulator" ] || [ ! -f "$dll" ]; then
    fail "$arch: WPD checks need $emulator (native preset) and $dll"
    return
  fi
  rm -f "$log"
  if "$wine" regsvr32 /s "$(winpath "$dll")" >"$run/regsvr32.out" 2>&1; then
    pass "$arch: PortableDeviceDouble.dll registered in $WINEPREFIX"
  else
    fail "$arch: regsvr32 PortableDeviceDouble.dll: $(tr -d '\r' <"$run/regsvr32.out")"
    return
  fi
  export FRAMETICK_EDSDK_LOAD_LOG; FRAMETICK_EDSDK_LOAD_LOG=$(winpath "$log")
  export FRAMETICK_HISTORY=off
  unset FRAMETICK_VIRTUAL_CAMERA
  for body in fujifilm-x-t3 om-system-om-1 nikon-d5300-card; do
    "$emulator" "--scenario=$root/tests/ptpip/bodies/$body.json" "--fixtures=$fixtures" --idle-timeout=120 \
      >"$run/emulator.port" 2>"$run/emulator.err" </dev/null &
    emulator_pid=$!
    port=
    for _ in $(seq 100); do port=$(head -n 1 "$run/emulator.port" 2>/dev/null); [ -n "$port" ] && break; sleep 0.05; done
    if [ -z "$port" ]; then
      fail "$arch: the emulator did not start for $body: $(cat "$run/emulator.err")"
      kill "$emulator_pid" 2>/dev/null
      continue
    fi
    HOME=$run LC_ALL=C "$native_cli" --no-history "--port=ptpip:127.0.0.1:$port:$port" --json \
      >"$run/wpd-$body.json" 2>/dev/null
    export FRAMETICK_WPD_PTPIP=127.0.0.1:$port
    drive start "$(winpath "$nodll/frametick.exe")"
    drive connect "$(winpath "$run/wpd-$body.json")"
    drive close
    unset FRAMETICK_WPD_PTPIP
    kill "$emulator_pid" 2>/dev/null
    wait "$emulator_pid" 2>/dev/null
  done
  if [ -s "$log" ]; then
    fail "$arch: reading over WPD loaded an EDSDK.DLL beside neither program: $(tr -d '\r' <"$log" | xargs)"
  else
    pass "$arch: reading over WPD never loaded the EDSDK.DLL in the current folder"
  fi
  "$wine" regsvr32 /s /u "$(winpath "$dll")" >/dev/null 2>&1
  unset FRAMETICK_EDSDK_LOAD_LOG FRAMETICK_HISTORY
}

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

  if [ "${FRAMETICK_MENU_ONLY:-0}" = 1 ]; then
    step "the context menu ($arch)"
    menu_checks
    "$launcher" --down
    return
  fi
  if [ "${FRAMETICK_EDSDK_ONLY:-0}" = 1 ]; then
    step "without EDSDK.DLL ($arch)"
    edsdk_checks
    step "cameras over WPD ($arch)"
    wpd_checks
    "$launcher" --down
    return
  fi

  step "frametick.exe ($arch)"
  local scenario=tests/scenarios/good.json
  # The window's history where Windows keeps a user's data, begun afresh.
  unset FRAMETICK_HISTORY
  rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/Frametick
  export FRAMETICK_LINK_RECORD; FRAMETICK_LINK_RECORD=$(winpath "$run/links.txt")
  export FRAMETICK_VIRTUAL_CAMERA; FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/$scenario")
  # The native reader's readings are references only: it keeps no history of them
  # (--no-history), while FRAMETICK_HISTORY below names a Windows path for the window.
  "$native_cli" --no-history --virtual-camera="$scenario" --json >"$run/expected.json" 2>/dev/null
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

  # With no FRAMETICK_HISTORY the window kept the reading under %LOCALAPPDATA%.
  local default_history
  default_history=$(ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/Frametick/history.sqlite 2>/dev/null | head -n 1)
  if [ -n "$default_history" ] &&
     FRAMETICK_HISTORY=$default_history "$native_cli" --history 0580123456 --json 2>/dev/null |
       grep -q '"shutter_count":12345,.*"source":"camera","origin":"usb"'; then
    pass "$arch: the window kept its camera reading in %LOCALAPPDATA%\\Frametick\\history.sqlite"
  else
    fail "$arch: no camera reading in the window's history under %LOCALAPPDATA% (${default_history:-no file})"
  fi

  # A camera without a shutter counter: the other fields still fill, Edit4 stays empty.
  FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/tests/scenarios/no-shutter-counter.json")
  "$native_cli" --no-history --virtual-camera=tests/scenarios/no-shutter-counter.json --json >"$run/expected2.json" 2>/dev/null
  drive start "$(winpath "$run/frametick.exe")"
  drive connect "$(winpath "$run/expected2.json")"
  drive close

  # --- photos ------------------------------------------------------------------------
  # The photo reader on Windows: frametick-cli.exe --photo agrees with the native reader
  # on every fixture that has a count, and photos dropped on the window fill it. The
  # drops come as a Linux file manager makes them (XDND, tests/xdnd), which Wine turns
  # into WM_DROPFILES for the window.
  step "photos ($arch)"
  fixtures=$root/build/exiv2-source/test/data
  xdnd=${FRAMETICK_XDND:-$root/build/native/tests/xdnd/frametick-xdnd-drop}
  window_title="Frametick v1.0b For Canon EOS DSLR - FREE"
  nikon=exiv2-nikon-d70.jpg sony=exiv2-pr906.exv pentax=exiv2-bug884a.jpg nikon_d850=_DSC8437.exv
  photos=$run/photos
  rm -rf "$photos" && mkdir -p "$photos"
  if [ ! -d "$fixtures" ] || ! "$native_cli" --no-history --photo "$fixtures/$nikon" --json >/dev/null 2>&1; then
    fail "$arch: the native reader reads no photo from $fixtures (build/native with libexiv2, scripts/fetch-photo-fixtures.sh)"
  else
    # The fixtures the native reader finds a count in, side by side in one folder.
    "$native_cli" --no-history --photo "$fixtures" --json 2>/dev/null | python3 -c '
import json, shutil, sys
for line in sys.stdin:
    photo = json.loads(line)
    if photo["shutter_count"] is not None:
        shutil.copy(photo["file"], sys.argv[1])' "$photos"
    "$native_cli" --no-history --photo "$photos" --json >"$run/photos-native.jsonl" 2>/dev/null
    (cd "$run" && timeout 300 "$wine" frametick-cli.exe --photo "$(winpath "$photos")" --json \
       >"$run/photos-windows.jsonl" 2>"$run/photos-windows.err"); windows_status=$?
    [ "$windows_status" -eq 0 ] && pass "$arch: frametick-cli.exe --photo exits 0" \
      || fail "$arch: frametick-cli.exe --photo exits $windows_status: $(head -c 300 "$run/photos-windows.err")"
    # Each photo's JSON, its file named by its base name, the same from both.
    python3 - "$run/photos-native.jsonl" "$run/photos-windows.jsonl" >"$run/photos-compare.out" <<'PY'
import json, ntpath, posixpath, sys
def load(path, split):
    photos = {}
    for line in open(path, encoding="utf-8", newline=""):
        line = line.rstrip("\r\n")
        if line:
            photo = json.loads(line)
            photo["file"] = split(photo["file"])
            photos[photo["file"]] = photo
    return photos
native = load(sys.argv[1], posixpath.basename)
windows = load(sys.argv[2], ntpath.basename)
for name in sorted(native):
    if windows.get(name) == native[name]:
        print("PASS frametick-cli.exe --photo --json equals the native reader: %s (%s)" % (name, native[name]["shutter_count"]))
    else:
        print("FAIL frametick-cli.exe --photo --json differs on %s: native %s, windows %s"
              % (name, json.dumps(native[name]), json.dumps(windows.get(name))))
if not native:
    print("FAIL no fixture with a count")
PY
    sed -i -E "s/^(PASS|FAIL) /\\1 $arch: /" "$run/photos-compare.out"
    cat "$run/photos-compare.out"
    passed=$((passed + $(grep -c '^PASS' "$run/photos-compare.out")))
    failed=$((failed + $(grep -c '^FAIL' "$run/photos-compare.out")))

    # The window: photos dropped after a camera reading, files without a count, several
    # files at once, and Connect again after a photo.
    head -c 200 "$fixtures/$nikon" >"$run/truncated.jpg"
    printf 'not a photo\n' >"$run/notes.txt"
    mkdir -p "$run/folder"
    drop() {  # files...: keeps the fields, empties the status and drops the files
      drive before-drop "$(winpath "$run/fields.json")"
      if "$xdnd" "$window_title" "$@" >"$run/xdnd.out" 2>&1; then pass "$arch: dropped $*"; else fail "$arch: drop $*: $(cat "$run/xdnd.out")"; fi
    }
    photo_json() { "$native_cli" --no-history --photo "$fixtures/$1" --json >"$run/photo.json" 2>/dev/null; }

    export FRAMETICK_VIRTUAL_CAMERA; FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/tests/scenarios/good.json")
    "$native_cli" --no-history --virtual-camera=tests/scenarios/good.json --json >"$run/expected.json" 2>/dev/null
    # This window's readings go to a history of their own, checked below.
    rm -f "$run"/history.sqlite*
    export FRAMETICK_HISTORY; FRAMETICK_HISTORY=$(winpath "$run/history.sqlite")
    drive start "$(winpath "$run/frametick.exe")"
    drive connect "$(winpath "$run/expected.json")"
    drive tooltip "from the camera over USB"
    for photo in "$nikon" "$sony" "$pentax" "$nikon_d850"; do
      photo_json "$photo"
      drop "$fixtures/$photo"
      drive dropped "$(winpath "$run/photo.json")" "$photo"
    done
    # The window after a photo (the last, with most of its texts), for the README: the
    # i686 release's.
    if [ "$arch" = i686 ]; then
      (cd "$run" && "$wine" frametick-driver.exe rect >"$run/rect.out" 2>/dev/null)
      geometry=$(tr -d '\r' <"$run/rect.out")
      # The pointer off the window, so that no tooltip the last checks left covers it.
      xdotool mousemove 0 0 >/dev/null 2>&1 && sleep 1
      if [ -n "$geometry" ] && xwd -root -silent | convert xwd:- -crop "$geometry" +repage -strip -define png:exclude-chunks=date,time docs/screenshots/windows-photo.png; then
        pass "$arch: screenshot docs/screenshots/windows-photo.png ($geometry)"
      else
        fail "$arch: screenshot after a photo"
      fi
    fi

    # Names outside ASCII: one in the ANSI code page, one partly outside it.
    for name in "Café Müller.exv" "写真 Früh.exv"; do
      cp "$fixtures/$nikon_d850" "$run/$name"
      "$native_cli" --no-history --photo "$run/$name" --json >"$run/photo.json" 2>/dev/null
      drop "$run/$name"
      drive dropped "$(winpath "$run/photo.json")" "$name"
    done
    for refused in "$run/truncated.jpg" "$run/notes.txt" "$run/folder"; do
      drop "$refused"
      drive refused "$(winpath "$run/fields.json")"
    done
    photo_json "$pentax"
    drop "$run/notes.txt" "$run/truncated.jpg" "$fixtures/$pentax" "$fixtures/$nikon"
    drive dropped "$(winpath "$run/photo.json")" notes.txt truncated.jpg "$pentax" "$nikon"

    # Connect after a photo: the camera's values, the camera named in the tooltip.
    drive connect "$(winpath "$run/expected.json")"
    drive tooltip "from the camera over USB"
    drive close
    unset FRAMETICK_HISTORY

    # The history kept every reading with a count: the camera's and each dropped
    # photo's, as the native reader reads the file back.
    "$native_cli" --no-history --photo "$fixtures/$nikon" "$fixtures/$sony" "$fixtures/$pentax" "$fixtures/$nikon_d850" \
      --json >"$run/dropped.jsonl" 2>/dev/null
    FRAMETICK_HISTORY=$run/history.sqlite "$native_cli" --history --json >"$run/history.json" 2>"$run/history.err"
    python3 - "$run/history.json" "$run/dropped.jsonl" >"$run/history-check.out" <<'PY'
import json, sys
try:
    bodies = json.load(open(sys.argv[1], encoding="utf-8"))["bodies"]
except (OSError, ValueError, KeyError) as error:
    print("FAIL the window's history cannot be read back: %s" % error)
    sys.exit()
def kept(model, serial, count):
    return any(b["model"] == model and b["serial_number"] == serial and b["latest_count"] >= count for b in bodies)
wanted = [("Canon EOS 7D", "0580123456", 12345, "the camera")]
for line in open(sys.argv[2], encoding="utf-8"):
    photo = json.loads(line)
    if photo["shutter_count"] is not None:
        wanted.append((photo["model"], photo["serial_number"] or "", photo["shutter_count"], photo["file"].rsplit("/", 1)[-1]))
for model, serial, count, what in wanted:
    if kept(model, serial, count):
        print("PASS the window's history keeps %s: %s %s, %d" % (what, model, serial, count))
    else:
        print("FAIL the window's history lacks %s: %s %s, %d; it holds %s" % (what, model, serial, count, json.dumps(bodies)))
PY
    sed -i -E "s/^(PASS|FAIL) /\\1 $arch: /" "$run/history-check.out"
    cat "$run/history-check.out"
    passed=$((passed + $(grep -c '^PASS' "$run/history-check.out")))
    failed=$((failed + $(grep -c '^FAIL' "$run/history-check.out")))

    # Photos named on the command line (Explorer's "Open with"): read as a drop of them.
    photo_json "$nikon"
    drive start "$(winpath "$run/frametick.exe")" "$(winpath "$fixtures/$nikon")"
    drive dropped "$(winpath "$run/photo.json")" "$nikon"
    drive close
    printf '["","","","","","",""]' >"$run/no-fields.json"
    for refused in "$run/missing.jpg" "$run/folder" "$run/notes.txt"; do
      drive start "$(winpath "$run/frametick.exe")" "$(winpath "$refused")"
      drive refused "$(winpath "$run/no-fields.json")"
      drive close
    done
  fi

  # --- the context menu ----------------------------------------------------------------
  # Open Photos, Copy Reading and Save Report, by the menu and by their shortcuts,
  # against what frametick-cli.exe prints and writes for the same reading.
  step "the context menu ($arch)"
  menu_checks

  step "without EDSDK.DLL ($arch)"
  edsdk_checks

  step "cameras over WPD ($arch)"
  wpd_checks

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
    local nostyle=$root/build/mingw-x64/nostyle-run
    rm -rf "$nostyle" && mkdir -p "$nostyle"
    cp "$nostyle_exe" build/mingw-x64/camera/windows/testdll/dll/EDSDK.DLL "$nostyle/"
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
