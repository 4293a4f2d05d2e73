#!/usr/bin/env bash
# The packages, as users get them:
# - builds Release without presets, as a user would (warnings as errors, to keep
#   the -O3 build clean), the programs alone: the tests build and run in the native
#   tree, and compile at -Og in any build type (cmake/TestCode.cmake), so a Release
#   build of them would check nothing the native one does not; makes the Debian
#   package from it, installs it with
#   apt-get, reads the virtual camera with the installed /usr/bin/frametick-cli,
#   checks the desktop entry and runs lintian, then removes the package;
# - makes the Windows zip of the i686 release and checks what it holds.
# Run as root or with sudo (apt-get). Ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

passed=0
failed=0
pass() { echo "PASS $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }
summary() {
  echo
  echo "packages: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
step() { echo; echo "--> $*"; }
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
mkdir -p build

# --- the Debian package ------------------------------------------------------------
# The package carries the web page as the wasm preset builds it.
if [ ! -f build/wasm/web/frametick-module.wasm ]; then
  step "the web page (wasm preset)"
  if bash scripts/fetch-web-sources.sh >/dev/null && NODE_PATH=/usr/share/nodejs cmake --preset wasm >build/wasm-configure.log 2>&1 &&
     NODE_PATH=/usr/share/nodejs cmake --build --preset wasm -j"${FRAMETICK_JOBS:-$(nproc 2>/dev/null || echo 2)}" >build/wasm-build.log 2>&1; then
    pass "the web page built"
  else
    fail "the web page (see build/wasm-configure.log and build/wasm-build.log)"
  fi
fi

step "Release build without presets"
tree=build/release
if cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release -DFRAMETICK_WERROR=ON -DBUILD_TESTING=OFF >build/release.configure.log 2>&1 &&
   cmake --build "$tree" -j"${FRAMETICK_JOBS:-$(nproc 2>/dev/null || echo 2)}" >build/release.build.log 2>&1; then
  pass "Release build without presets"
else
  fail "Release build without presets (see build/release.configure.log and build/release.build.log)"
  tail -n 30 build/release.build.log
fi

step "the Debian package"
rm -f "$tree"/frametick_*.deb
(cd "$tree" && cpack -G DEB >"$root/build/release.cpack.log" 2>&1)
deb=$(ls "$tree"/frametick_*_amd64.deb 2>/dev/null | head -n 1)
if [ -n "$deb" ]; then
  pass "package $(basename "$deb") ($(stat -c %s "$deb") bytes)"
else
  fail "no package (see build/release.cpack.log)"; tail -n 20 build/release.cpack.log
fi

if [ -n "$deb" ]; then
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
  for path in /usr/bin/frametick /usr/bin/frametick-cli /usr/share/applications/frametick.desktop \
              /usr/share/icons/hicolor/256x256/apps/frametick.png /usr/share/icons/hicolor/scalable/apps/frametick.svg \
              /usr/share/man/man1/frametick-cli.1.gz /usr/share/man/man1/frametick.1.gz \
              /usr/share/doc/frametick/copyright /usr/lib/frametick/camlibs/ptp2.so /usr/lib/frametick/photo-reader.so \
              /usr/share/frametick/web/index.html /usr/share/frametick/web/frametick.js \
              /usr/share/frametick/web/frametick-module.wasm /usr/share/frametick/web/sw.js; do
    grep -qx "$path" <<<"$contents" && pass "the package holds $path" || fail "the package lacks $path"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libgphoto2-6 libexiv2-27 libqt6widgets6 libc6 qt6-qpa-plugins; do
    grep -q "\\b$library\\b" <<<"$depends" && pass "it depends on $library" || fail "it does not depend on $library: $depends"
  done

  # lintian as root says so once and goes on; only errors fail.
  lintian --allow-root --no-tag-display-limit "$deb" >build/release.lintian.log 2>&1
  errors=$(grep -c '^E: ' build/release.lintian.log)
  if [ "$errors" -eq 0 ]; then
    pass "lintian: no errors ($(grep -c '^W: ' build/release.lintian.log) warnings, see build/release.lintian.log)"
  else
    fail "lintian: $errors errors"; grep '^E: ' build/release.lintian.log
  fi

  step "install, use, remove"
  if DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "$root/$deb" >build/release.install.log 2>&1; then
    pass "apt-get install ./$(basename "$deb")"
    # The installed reader reads as the one just built does, to the end.
    want=$("$tree/app/cli/frametick-cli" --virtual-camera --json 2>/dev/null)
    out=$(/usr/bin/frametick-cli --virtual-camera --json 2>/dev/null); status=$?
    if [ "$status" -eq 0 ] && [ "$out" = "$want" ] && python3 -c '
import json, sys
reading = json.loads(sys.argv[1])
count = reading["shutter_count"]
sys.exit(0 if type(count) is int and count >= 0 and reading["status"] == "Shutter Count Done!" else 1)' "$out"; then
      pass "/usr/bin/frametick-cli --virtual-camera --json reads the count"
    else
      fail "/usr/bin/frametick-cli --virtual-camera --json: exit $status, $out"
    fi
    # The installed reader loads the ptp2 driver installed beside it, never the system's.
    driver=$(strace -f -e trace=%file /usr/bin/frametick-cli --no-history --port=ptpip:127.0.0.1:1 --json 2>&1 >/dev/null |
             grep -o '"[^"]*ptp2.so"' | head -n 1)
    [ "$driver" = '"/usr/lib/frametick/camlibs/ptp2.so"' ] && pass "the installed reader loads its own ptp2.so" ||
      fail "the installed reader loads ${driver:-no ptp2.so}"
    # The installed reader reads a photo as the one just built does, through the photo
    # reader installed beside it.
    photo=build/exiv2-source/test/data/exiv2-nikon-d70.jpg
    [ -f "$photo" ] || bash scripts/fetch-photo-fixtures.sh >/dev/null
    want=$("$tree/app/cli/frametick-cli" --no-history --photo "$photo" --json 2>/dev/null)
    out=$(/usr/bin/frametick-cli --no-history --photo "$photo" --json 2>/dev/null); status=$?
    [ "$status" -eq 0 ] && [ "$out" = "$want" ] && grep -q '"shutter_count":1193' <<<"$out" &&
      pass "/usr/bin/frametick-cli --photo reads the photo's count" ||
      fail "/usr/bin/frametick-cli --photo: exit $status, $out"
    module=$(strace -f -e trace=openat /usr/bin/frametick-cli --no-history --photo "$photo" --json 2>&1 >/dev/null |
             grep -o '"[^"]*photo-reader.so"' | head -n 1)
    [ "$module" = '"/usr/lib/frametick/photo-reader.so"' ] && pass "the installed reader loads its own photo-reader.so" ||
      fail "the installed reader loads ${module:-no photo-reader.so}"
    man_page=$(MANPAGER=cat MANWIDTH=80 man frametick-cli 2>/dev/null)
    grep -q -- '--virtual-camera' <<<"$man_page" && pass "man frametick-cli" || fail "man frametick-cli"
    if desktop-file-validate /usr/share/applications/frametick.desktop >build/release.desktop.log 2>&1; then
      pass "desktop-file-validate /usr/share/applications/frametick.desktop"
    else
      fail "desktop-file-validate: $(cat build/release.desktop.log)"
    fi
    if DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -q frametick >>build/release.install.log 2>&1 &&
       [ ! -e /usr/bin/frametick-cli ]; then
      pass "apt-get remove frametick"
    else
      fail "apt-get remove frametick"
    fi
  else
    fail "apt-get install ./$(basename "$deb") (see build/release.install.log)"; tail -n 20 build/release.install.log
  fi
fi

# --- the Windows zip ------------------------------------------------------------------
step "the Windows zip of the i686 release"
windows=build/mingw-i686
if [ ! -f "$windows/CPackConfig.cmake" ]; then
  bash scripts/fetch-photo-fixtures.sh >/dev/null
  cmake --preset mingw-i686 >/dev/null 2>&1 && cmake --build --preset mingw-i686 -j"${FRAMETICK_JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null 2>&1
fi
rm -f "$windows"/frametick-*-windows-i686.zip
(cd "$windows" && cpack -G ZIP >"$root/build/mingw-i686.cpack.log" 2>&1)
zip=$(ls "$windows"/frametick-*-windows-i686.zip 2>/dev/null | head -n 1)
if [ -z "$zip" ]; then
  fail "no Windows zip (see build/mingw-i686.cpack.log)"
else
  pass "zip $(basename "$zip") ($(stat -c %s "$zip") bytes)"
  listing=$(python3 -c '
import sys, zipfile
for name in zipfile.ZipFile(sys.argv[1]).namelist():
    print(name.split("/", 1)[1] if "/" in name else name)' "$zip" | grep -v '/$\|^$' | sort | xargs)
  [ "$listing" = "LICENSE-OpenSSL.txt LICENSE-PostgreSQL.txt LICENSE.txt README.txt frametick-cli.exe frametick.exe" ] \
    && pass "the zip holds frametick.exe, frametick-cli.exe, README.txt, LICENSE.txt and the licences of libpq and OpenSSL, no EDSDK.DLL" \
    || fail "the zip holds: $listing"
  magic=$(python3 -c '
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
exe = next(n for n in z.namelist() if n.endswith("/frametick.exe"))
data = z.read(exe)
pe = int.from_bytes(data[60:64], "little")
print(hex(int.from_bytes(data[pe + 4:pe + 6], "little")))' "$zip" 2>/dev/null)
  [ "$magic" = 0x14c ] && pass "the zip's frametick.exe is the i686 program" || fail "the zip's frametick.exe has machine '$magic'"
fi

summary
