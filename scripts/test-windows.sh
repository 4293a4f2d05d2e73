#!/usr/bin/env bash
# Builds the Windows program and the Windows command-line reader for x86-64 and
# i686 (and an x86-64 build without the style), with the test EDSDK.DLL, and checks
# them: the i686 import tables, the command-line reader under wine64 against the
# native one, and the window under wine64 and Xvfb, driven from outside. Saves the
# screenshot docs/screenshots/windows.png. Ends with "N passed, N failed".
# Expects the native command-line reader in build/native (scripts/test.sh builds it).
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
wine=/usr/lib/wine/wine64
ordinals="1 2 4 5 6 8 9 12 14 15"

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
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DFRAMETICK_WITH_STYLE=OFF \
  -DFRAMETICK_EXIV2_PREBUILT="$root/build/mingw-x64/exiv2"; nostyle_ok=$?

# A web address with more than scheme and host is refused at configure time.
for address in "https://frametick.example/path" "ftp://frametick.example" "frametick.example" "https://"; do
  if cmake -S . -B build/mingw-x64-badaddress -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
       "-DFRAMETICK_WEB_ADDRESS=$address" >/dev/null 2>&1; then
    fail "the build refuses the web address '$address'"
  else
    pass "the build refuses the web address '$address'"
  fi
  rm -rf build/mingw-x64-badaddress
done

# --- import tables of the 32-bit release ---------------------------------------
step "i686 import tables"
if [ "$i686_ok" -eq 0 ]; then
  for exe in build/mingw-i686/app/windows/frametick.exe build/mingw-i686/app/cli/frametick-cli.exe; do
    headers=$(i686-w64-mingw32-objdump -p "$exe")
    # The entries under "DLL Name: EDSDK.DLL", up to the blank line that ends them.
    table=$(awk '/DLL Name: EDSDK.DLL/ {on = 1; next} on && /^[[:space:]]*$/ {exit} on && !/vma:/' <<<"$headers")
    by_name=$(awk '$3 != "<none>"' <<<"$table")
    got=$(awk '$3 == "<none>" && $1 ~ /^8/ {print $2}' <<<"$table" | sort -n | xargs)
    name=$(basename "$exe")
    if [ -n "$table" ] && [ -z "$by_name" ] && [ "$got" = "$ordinals" ]; then
      pass "$name (i686) imports EDSDK.DLL by ordinal only: $got"
    else
      fail "$name (i686) imports EDSDK.DLL as: ordinals '$got', by name '$by_name'"
    fi
    if grep -qiE 'DLL Name: (libstdc|libgcc|libwinpthread)' <<<"$headers"; then
      fail "$name (i686) needs a mingw runtime DLL"
    else
      pass "$name (i686) carries its runtime"
    fi
    subsystem=$(awk '$1 == "Subsystem" {print $3}' <<<"$headers")
    want_subsystem="(Windows GUI)"
    [ "$name" = frametick-cli.exe ] && want_subsystem="(Windows CUI)"
    if grep -q 'Magic.*(PE32)$' <<<"$headers" && [ "$(awk '$1 == "Subsystem" {print $3, $4}' <<<"$headers")" = "$want_subsystem" ]; then
      pass "$name (i686) is a 32-bit $want_subsystem program"
    else
      fail "$name (i686) is not a 32-bit $want_subsystem program (subsystem $subsystem)"
    fi
  done
fi

# --- self-contained programs ---------------------------------------------------------
# Nothing needs to lie beside the programs but the vendor's EDSDK.DLL: every other DLL
# they import comes with Windows (the photo reader's libexiv2 and zlib are linked in).
step "DLLs the programs import"
windows_dlls=" kernel32.dll user32.dll gdi32.dll comctl32.dll shell32.dll advapi32.dll msvcrt.dll psapi.dll ws2_32.dll ole32.dll oleaut32.dll uxtheme.dll shlwapi.dll version.dll edsdk.dll "
for tree in mingw-i686:i686 mingw-x64:x86_64; do
  objdump=${tree#*:}-w64-mingw32-objdump tree=${tree%:*}
  for exe in "build/$tree/app/windows/frametick.exe" "build/$tree/app/cli/frametick-cli.exe"; do
    [ -f "$exe" ] || continue
    dlls=$("$objdump" -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u | xargs)
    foreign=
    for dll in $dlls; do [[ "$windows_dlls" == *" $dll "* ]] || foreign="$foreign $dll"; done
    if [ -n "$dlls" ] && [ -z "$foreign" ]; then
      pass "$(basename "$exe") ($tree) needs no DLL beside it but EDSDK.DLL: $dlls"
    else
      fail "$(basename "$exe") ($tree) needs$foreign"
    fi
  done
done

# --- resources of the 32-bit release ---------------------------------------------
step "i686 resources"
exe=build/mingw-i686/app/windows/frametick.exe
if [ "$i686_ok" -eq 0 ]; then
  headers=$(i686-w64-mingw32-objdump -p "$exe")
  for resource in "VCLSTYLE" "AURIC" "MAINICON"; do
    if grep -q "name: .*: $resource," <<<"$headers"; then pass "resource $resource"; else fail "resource $resource"; fi
  done
  # The fixed part of the version record: signature 0xFEEF04BD, then the versions.
  versions=$(python3 - "$exe" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at >= 0:
    _, _, fms, fls, pms, pls = struct.unpack_from("<6I", data, at)
    print("%d.%d.%d.%d %d.%d.%d.%d" % (fms >> 16, fms & 0xFFFF, fls >> 16, fls & 0xFFFF,
                                       pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF))
PY
)
  [ "$versions" = "1.0.0.2 1.0.0.0" ] && pass "file version 1.0.0.2, product version 1.0.0.0" \
    || fail "versions: '$versions'"
  texts=$(strings -el "$exe")
  for entry in "Frametick for Canon EOS DSLR" "Educational Purpose"; do
    grep -qx "$entry" <<<"$texts" && pass "version record: $entry" || fail "version record lacks '$entry'"
  done
  manifest=$(strings -a "$exe" | tr -s ' ')
  grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$manifest" \
    && pass "manifest: common controls 6.0.0.0" || fail "manifest: common controls 6.0.0.0"
  grep -q 'level="asInvoker" uiAccess="false"' <<<"$manifest" \
    && pass "manifest: asInvoker without UI access" || fail "manifest: asInvoker without UI access"
fi
if [ "$nostyle_ok" -eq 0 ]; then
  if grep -q 'VCLSTYLE' <<<"$(x86_64-w64-mingw32-objdump -p build/mingw-x64-nostyle/app/windows/frametick.exe)"; then
    fail "the build without the style still carries it"
  else
    pass "the build without the style carries no VCLSTYLE resource"
  fi
fi

if [ "$x64_ok" -ne 0 ]; then summary; exit 1; fi

# --- wine -----------------------------------------------------------------------
step "wine64 prefix and display"
export WINEPREFIX=$root/build/wine WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

run=$root/build/mingw-x64/wine-run
rm -rf "$run" && mkdir -p "$run"
cp build/mingw-x64/app/windows/frametick.exe build/mingw-x64/app/cli/frametick-cli.exe \
   build/mingw-x64/camera/windows/testdll/dll/EDSDK.DLL \
   build/mingw-x64/tests/windows/frametick-driver.exe build/mingw-x64/tests/windows/frametick-link-recorder.exe \
   build/mingw-x64/tests/windows/frametick-exception-probe.exe \
   build/mingw-x64/tests/windows/frametick-memory-probe.exe "$run/"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1
fi
/usr/lib/wine/wineserver -w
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

xvfb_pid=
cleanup() {
  WINEPREFIX=$root/build/wine /usr/lib/wine/wineserver -k >/dev/null 2>&1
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

# Runs a test program under wine64 and adds up its PASS and FAIL lines.
# Output goes through a file: a program the driver starts inherits its standard
# output, and a pipe would stay open until that program ends.
wine_checks() {
  local out
  (cd "$run" && timeout 180 "$wine" "$@" >"$run/checks.out" 2>/dev/null)
  out=$(tr -d '\r' <"$run/checks.out")
  echo "$out"
  passed=$((passed + $(grep -c '^PASS' <<<"$out")))
  failed=$((failed + $(grep -c '^FAIL' <<<"$out")))
  if ! grep -q '^PASS\|^FAIL' <<<"$out"; then fail "$* printed nothing"; fi
}
drive() { wine_checks frametick-driver.exe "$@"; }

# --- the command-line reader against the native one ------------------------------
# Sets got and got_status. Once in a while wine64 fails to start a program at all
# (no output, no reading); that one start is tried again, and said so.
read_windows() {
  local attempt
  for attempt in 1 2; do
    (cd "$run" && FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/$1") timeout 60 "$wine" frametick-cli.exe --json \
       >"$run/cli.out" 2>"$run/cli.err")
    got_status=$?
    got=$(tr -d '\r' <"$run/cli.out")
    [ -n "$got" ] && return
    echo "note: wine64 gave no output for $1 (exit $got_status): $(head -c 300 "$run/cli.err")"
  done
}

step "frametick-cli.exe --json under wine64 against the native frametick-cli"
if [ ! -x "$native_cli" ]; then
  fail "no native frametick-cli at $native_cli (build the native preset first)"
else
  for scenario in tests/scenarios/*.json tests/windows/scenarios/*.json; do
    [ -f "$scenario" ] || continue
    want=$("$native_cli" --virtual-camera="$scenario" --json 2>/dev/null); want_status=$?
    read_windows "$scenario"
    if [ "$got" = "$want" ] && [ "$got_status" = "$want_status" ] && [ -n "$got" ]; then
      pass "cli $(basename "$scenario")"
    else
      fail "cli $(basename "$scenario") (exit $got_status, native $want_status)"
      diff <(echo "$want") <(echo "$got") | head -20
    fi
  done
  # The built-in scenario, when no file is named.
  want=$("$native_cli" --virtual-camera --json 2>/dev/null)
  got=$(cd "$run" && env -u FRAMETICK_VIRTUAL_CAMERA timeout 60 "$wine" frametick-cli.exe --json 2>/dev/null | tr -d '\r')
  [ "$got" = "$want" ] && pass "cli built-in scenario" || fail "cli built-in scenario"
fi

# A scenario the test library cannot read: a clear message, every call failing, no crash.
err=$(cd "$run" && FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/tests/windows/broken-scenario.json") \
      timeout 60 "$wine" frametick-cli.exe --json 2>&1 >/dev/null | tr -d '\r'); status=$?
if grep -q 'EDSDK.DLL (test double): .*broken-scenario.json' <<<"$err" && [ "$status" -eq 1 ]; then
  pass "a broken scenario is reported and every call fails"
else
  fail "a broken scenario: exit $status, stderr: $err"
fi

# --- the window --------------------------------------------------------------------
step "frametick.exe under wine64"
scenario=tests/scenarios/good.json
[ -f "$scenario" ] || scenario=
export FRAMETICK_LINK_RECORD; FRAMETICK_LINK_RECORD=$(winpath "$run/links.txt")
if [ -n "$scenario" ]; then
  export FRAMETICK_VIRTUAL_CAMERA; FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/$scenario")
  "$native_cli" --virtual-camera="$scenario" --json >"$run/expected.json" 2>/dev/null
else
  unset FRAMETICK_VIRTUAL_CAMERA
  "$native_cli" --virtual-camera --json >"$run/expected.json" 2>/dev/null
fi
drive start "$(winpath "$run/frametick.exe")"
drive layout
drive connect "$(winpath "$run/expected.json")"

(cd "$run" && "$wine" frametick-driver.exe rect >"$run/rect.out" 2>/dev/null)
geometry=$(tr -d '\r' <"$run/rect.out")
mkdir -p docs/screenshots
if [ -n "$geometry" ] && xwd -root -silent | convert xwd:- -crop "$geometry" +repage -strip -define png:exclude-chunks=date,time docs/screenshots/windows.png; then
  pass "screenshot docs/screenshots/windows.png ($geometry)"
else
  fail "screenshot"
fi

drive about
drive cursor
drive link "$(winpath "$run/links.txt")"
drive close

# A camera without a shutter counter: the other fields still fill, Edit4 stays empty.
if [ -f tests/scenarios/no-shutter-counter.json ]; then
  FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/tests/scenarios/no-shutter-counter.json")
  "$native_cli" --virtual-camera=tests/scenarios/no-shutter-counter.json --json >"$run/expected2.json" 2>/dev/null
  drive start "$(winpath "$run/frametick.exe")"
  drive connect "$(winpath "$run/expected2.json")"
  drive close
fi

# --- photos ------------------------------------------------------------------------
# The photo reader on Windows: frametick-cli.exe --photo agrees with the native reader
# on every fixture that has a count, and photos dropped on the window fill it. The
# drops come as a Linux file manager makes them (XDND, tests/xdnd), which Wine turns
# into WM_DROPFILES for the window.
step "photos under wine64"
fixtures=$root/build/exiv2-source/test/data
xdnd=$root/build/native/tests/xdnd/frametick-xdnd-drop
window_title="Frametick v1.0b For Canon EOS DSLR - FREE"
nikon=exiv2-nikon-d70.jpg sony=exiv2-pr906.exv pentax=exiv2-bug884a.jpg nikon_d850=_DSC8437.exv
photos=$run/photos
rm -rf "$photos" && mkdir -p "$photos"
if [ ! -d "$fixtures" ] || ! "$native_cli" --photo "$fixtures/$nikon" --json >/dev/null 2>&1; then
  fail "the native reader reads no photo from $fixtures (build/native with libexiv2, scripts/fetch-photo-fixtures.sh)"
else
  # The fixtures the native reader finds a count in, side by side in one folder.
  "$native_cli" --photo "$fixtures" --json 2>/dev/null | python3 -c '
import json, shutil, sys
for line in sys.stdin:
    photo = json.loads(line)
    if photo["shutter_count"] is not None:
        shutil.copy(photo["file"], sys.argv[1])' "$photos"
  "$native_cli" --photo "$photos" --json >"$run/photos-native.jsonl" 2>/dev/null
  (cd "$run" && timeout 300 "$wine" frametick-cli.exe --photo "$(winpath "$photos")" --json \
     >"$run/photos-windows.jsonl" 2>"$run/photos-windows.err"); windows_status=$?
  [ "$windows_status" -eq 0 ] && pass "frametick-cli.exe --photo exits 0" \
    || fail "frametick-cli.exe --photo exits $windows_status: $(head -c 300 "$run/photos-windows.err")"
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
    if "$xdnd" "$window_title" "$@" >"$run/xdnd.out" 2>&1; then pass "dropped $*"; else fail "drop $*: $(cat "$run/xdnd.out")"; fi
  }
  photo_json() { "$native_cli" --photo "$fixtures/$1" --json >"$run/photo.json" 2>/dev/null; }

  export FRAMETICK_VIRTUAL_CAMERA; FRAMETICK_VIRTUAL_CAMERA=$(winpath "$root/tests/scenarios/good.json")
  "$native_cli" --virtual-camera=tests/scenarios/good.json --json >"$run/expected.json" 2>/dev/null
  drive start "$(winpath "$run/frametick.exe")"
  drive connect "$(winpath "$run/expected.json")"
  drive tooltip "from the camera over USB"
  for photo in "$nikon" "$sony" "$pentax" "$nikon_d850"; do
    photo_json "$photo"
    drop "$fixtures/$photo"
    drive dropped "$(winpath "$run/photo.json")" "$photo"
  done
  # The window after a photo (the last, with most of its texts), for the README.
  (cd "$run" && "$wine" frametick-driver.exe rect >"$run/rect.out" 2>/dev/null)
  geometry=$(tr -d '\r' <"$run/rect.out")
  if [ -n "$geometry" ] && xwd -root -silent | convert xwd:- -crop "$geometry" +repage -strip -define png:exclude-chunks=date,time docs/screenshots/windows-photo.png; then
    pass "screenshot docs/screenshots/windows-photo.png ($geometry)"
  else
    fail "screenshot after a photo"
  fi

  # Names outside ASCII: one in the ANSI code page, one partly outside it.
  for name in "Café Müller.exv" "写真 Früh.exv"; do
    cp "$fixtures/$nikon_d850" "$run/$name"
    "$native_cli" --photo "$run/$name" --json >"$run/photo.json" 2>/dev/null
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
fi

# The layout at 144 dpi.
set_dpi 144
drive start "$(winpath "$run/frametick.exe")"
drive dpi 144
drive close
set_dpi 96

# Guarded reads of real memory, as the shutter-count lookup makes them.
step "guarded reads of process memory"
wine_checks frametick-memory-probe.exe

# Exceptions from event handlers, through the application object.
step "exceptions from event handlers"
wine_checks frametick-exception-probe.exe

# --- the build without the style ----------------------------------------------------
step "frametick.exe built without the Auric style"
if [ "$nostyle_ok" -eq 0 ]; then
  nostyle=$root/build/mingw-x64-nostyle/wine-run
  rm -rf "$nostyle" && mkdir -p "$nostyle"
  cp build/mingw-x64-nostyle/app/windows/frametick.exe build/mingw-x64-nostyle/camera/windows/testdll/dll/EDSDK.DLL "$nostyle/"
  drive styleless "$(winpath "$nostyle/frametick.exe")"
fi

summary
