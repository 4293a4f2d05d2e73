#!/usr/bin/env bash
# The Windows Installer package under Wine, in a throwaway prefix of its own:
#
#   installer.sh SOURCE TREE VERSION ARCH UPGRADE_CODE [PHOTO]
#
# TREE is a mingw build tree whose msi target is built (Frametick-VERSION-ARCH.msi,
# ARCH x64 or i686). First the package's tables (msiinfo): the upgrade code, the
# components, every file in the install folder, "Open with" for the desktop file's
# MIME types. Then, in a fresh prefix and without elevation: msiexec /i /qn; the
# files, the keys (reg query), the Start menu shortcut's target, the installed
# frametick-cli.exe --version; PHOTO opened through the registered "Open with"
# command in the window (under an Xvfb of its own); a newer package (the same
# programs, a higher version) over it leaves one product; an older one is refused;
# the user's history and settings outlive msiexec /x, which leaves nothing else of
# the package's, files or keys; ALLUSERS=1 installs in Program Files and
# HKEY_LOCAL_MACHINE and uninstalls as cleanly; (x64) the x64 package replaces the
# i686 one of the same release. Prints PASS and FAIL lines and exits with 1 on a
# failure (77: no 32-bit Wine for an i686 tree, a skip).
set -uo pipefail
source_dir=$1 tree=$2 version=$3 arch=$4 upgrade_code=$5 photo=${6:-}
msi=$tree/Frametick-$version-$arch.msi
work=$tree/installer-test
launcher=$source_dir/cmake/wine-run.sh

failures=0
pass() { echo "PASS $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
check() {  # what, then a command that must succeed
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

if [ "$arch" = i686 ]; then
  wine=/usr/lib/wine/wine wine_arch=win32 wixl_arch=x86 platform=Intel
  "$launcher" --can-run-32 || exec "$launcher" --up win32  # says why, and exits with the skip code
else
  wine=/usr/lib/wine/wine64 wine_arch=win64 wixl_arch=x64 platform=x64
fi
[ -f "$msi" ] || { fail "no $msi: build it with cmake --build $tree --target msi"; exit 1; }

rm -rf "$work" && mkdir -p "$work"
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
# A file from the prefix's C: drive, named as Windows names it.
unixpath() { local p=${1#C:}; p=${p//\\//}; printf '%s/drive_c%s' "$WINEPREFIX" "$p"; }
# Output through files: a program the driver starts inherits its standard output.
# A run that failed and said nothing never started (Wine now and then loses a
# starting process, see cmake/wine-run.sh): it is made once more.
run() {
  (cd "$work" && timeout 180 "$wine" "$@" >"$work/run.out" 2>"$work/run.err")
  local status=$?
  if [ "$status" -ne 0 ] && [ ! -s "$work/run.out" ] && [ ! -s "$work/run.err" ]; then
    (cd "$work" && timeout 180 "$wine" "$@" >"$work/run.out" 2>"$work/run.err")
    status=$?
  fi
  return "$status"
}
# A query that should find its key, asked again where Wine failed it once: under a
# loaded machine one wine start in dozens fails without reading the registry.
run_again() {
  run "$@" && return 0
  echo "note: asked again after wine failed once: $* ($(head -c 300 "$work/run.err" | tr '\n' ' '))" >&2
  sleep 1; run "$@" || { sleep 2; run "$@"; }
}
msiexec() { run msiexec "$@" /qn /l*v "$(winpath "$work/msiexec.log")"; }
# Windows Installer's exit codes pass through Wine's exit status modulo 256.
MSI_FAILED=$((1603 % 256))

# --- the package's tables ---------------------------------------------------------
tables=$work/tables
mkdir -p "$tables"
for table in Property Component Directory File Registry Shortcut Upgrade LaunchCondition; do
  msiinfo export "$msi" "$table" >"$tables/$table.idt" 2>/dev/null || fail "msiinfo export $table"
done
msiinfo suminfo "$msi" >"$tables/suminfo.txt" 2>&1
python3 - "$tables" "$upgrade_code" "$source_dir/app/linux/frametick.desktop" "$platform" <<'PY'
import sys
tables, upgrade_code, desktop, platform = sys.argv[1:5]
def rows(name):
    lines = open("%s/%s.idt" % (tables, name), encoding="utf-8", errors="replace").read().split("\n")[3:]
    return [line.split("\t") for line in lines if line]
failed = 0
def check(ok, what, why=""):
    global failed
    failed += not ok
    print(("PASS %s" if ok else "FAIL %s" + (": " + why if why else "")) % what)
props = dict(r[:2] for r in rows("Property"))
check(props.get("UpgradeCode") == "{%s}" % upgrade_code, "the upgrade code is Frametick's fixed one", props.get("UpgradeCode", ""))
check(props.get("ARPURLINFOABOUT", "").startswith("http"), "Apps and features has the web address")
check(props.get("Manufacturer"), "Apps and features has the publisher")
check(not props.get("ALLUSERS"), "per user unless the command line says ALLUSERS=1", props.get("ALLUSERS", ""))
suminfo = open("%s/suminfo.txt" % tables).read()
check("Template: %s;1033" % platform in suminfo, "the package is for %s" % platform)
# Word count bit 8: no elevation needed (a per-user package); bit 2: compressed.
words = next((int(l.split()[1]) for l in suminfo.splitlines() if l.startswith("Source:")), 0)
check(words & 8 and words & 2, "the package asks for no elevation", "word count %d" % words)

components = {r[0]: r for r in rows("Component")}
files = rows("File")
names = sorted(r[2] for r in files)
want = sorted(["frametick.exe", "frametick-cli.exe", "README.txt", "LICENSE.txt", "LICENSE-PostgreSQL.txt", "LICENSE-OpenSSL.txt"])
check(names == want, "the package carries the zip's files", " ".join(names))
check("EDSDK.DLL" not in [n.upper() for n in names], "no EDSDK.DLL")
outside = [r[2] for r in files if components[r[1]][2] != "INSTALLDIR"]
check(not outside, "every file goes into the install folder", " ".join(outside))
check(all(len(r[0]) and r[1].startswith("{") for r in components.values()), "every component has its fixed code")
win64 = [name for name, r in components.items() if bool(int(r[3]) & 256) != (platform == "x64")]
check(not win64, "the components are %s ones" % platform, " ".join(win64))
dirs = {r[0]: r for r in rows("Directory")}
check(dirs.get("INSTALLDIR", [""] * 3)[1:] == ["UserPrograms", "Frametick"]
      and dirs["UserPrograms"][1:] == ["LocalAppDataFolder", "Programs"],
      "installs into %LOCALAPPDATA%\\Programs\\Frametick")

registry = rows("Registry")
check(all(r[1] == "-1" for r in registry), "every key under the per-user or per-machine root")
check(all(r[2].startswith("Software\\Classes\\") for r in registry), "every key under Software\\Classes")
# No type's default program: no default value of an extension's key.
defaults = [r[2] for r in registry if r[2].count("\\") == 2 and r[2].split("\\")[2].startswith(".")]
check(not defaults, "no extension's default value is written", " ".join(defaults))
supported = sorted(r[3] for r in registry if r[2].endswith("\\SupportedTypes"))
progids = sorted(r[2].split("\\")[2] for r in registry if r[2].endswith("\\OpenWithProgids"))
check(supported == progids and supported, "SupportedTypes and the OpenWithProgids keys name the same types", " ".join(supported))
# The desktop file's MIME types, by shared-mime-info's extensions for them.
mimes = next(l for l in open(desktop) if l.startswith("MimeType=")).strip().split("=", 1)[1].strip(";").split(";")
globs = {}
for line in open("/usr/share/mime/globs"):
    if ":" in line and not line.startswith("#"):
        mime, glob = line.strip().split(":", 1)
        if glob.startswith("*.") and glob[2:].isalnum():
            globs.setdefault(mime, set()).add("." + glob[2:].lower())
typed = set(supported)
lacking = [m for m in mimes if globs.get(m) and not globs[m] & typed]
check(not lacking, "every MIME type of the desktop file has its extension under Open with", " ".join(lacking))
known = set().union(*(globs.get(m, set()) for m in mimes))
strays = sorted(typed - known)
check(not strays, "every type under Open with is one of the desktop file's", " ".join(strays))

shortcuts = rows("Shortcut")
check(len(shortcuts) == 1 and shortcuts[0][1] == "ProgramMenuFolder" and shortcuts[0][4] == "[#frametick.exe]",
      "one Start menu shortcut, to frametick.exe", str(shortcuts))
upgrades = rows("Upgrade")
replaces = [r for r in upgrades if r[6] == "FRAMETICK_OLDER_FOUND"]
refuses = [r for r in upgrades if r[6] == "FRAMETICK_NEWER_FOUND"]
check(len(replaces) == 1 and int(replaces[0][4]) & 0x300 == 0x300 and replaces[0][2] == props["ProductVersion"],
      "an older or equal version is replaced", str(replaces))
check(len(refuses) == 1 and int(refuses[0][4]) & 2 and refuses[0][1] == props["ProductVersion"],
      "a newer version is only detected", str(refuses))
conditions = rows("LaunchCondition")
check(any("FRAMETICK_NEWER_FOUND" in r[0] and "newer version" in r[1] for r in conditions),
      "a newer version installed refuses this one with a message", str(conditions))
sys.exit(failed)
PY
failures=$((failures + $?))

# A package of the same programs with a higher version, as the next release makes it.
newer_version=${version%.*}.$(( ${version##*.} + 1 ))
newer=$work/Frametick-$newer_version-$arch.msi
(cd "$tree/packaging/files" && python3 "$source_dir/packaging/windows/build-msi.py" "$tree/packaging/frametick.wxs" \
   "$newer" "$newer_version" "$wixl_arch" "$upgrade_code" >"$work/newer.log" 2>&1) \
  || fail "the newer package $newer_version: $(tail -n 3 "$work/newer.log")"
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" {print $2}'; }
code=$(product_code "$msi") newer_code=$(product_code "$newer")
check "each version has its own product code ($code, $newer_code)" test -n "$code" -a "$code" != "$newer_code"

# --- the prefix -------------------------------------------------------------------
# A display of our own first: the prefix's services take the one they start with.
xvfb_pid=
cleanup() {
  "$launcher" --down
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
source "$source_dir/tests/windows/xvfb.sh"
start_display 130 170
if ! WINEARCH=$wine_arch "$launcher" --up "$wine_arch"; then
  fail "no Wine prefix in $WINEPREFIX"
  exit 1
fi
run reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f
# Another program's hold on .jpg, which the package must neither take nor remove.
run reg add 'HKCU\Software\Classes\.jpg' /ve /d OtherViewer.Image /f
run reg add 'HKCU\Software\Classes\.jpg\OpenWithProgids' /v OtherViewer.Image /d "" /f
local_app_data=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Local | grep -v /Public/ | head -n 1)
profile=${local_app_data%/AppData/Local}
install_dir=$local_app_data/Programs/Frametick
win_install_dir='C:\users\'"$(basename "$profile")"'\AppData\Local\Programs\Frametick'

# What is there before the package: every file but Wine's own system folder (less
# Windows Installer's cache in it), and the keys of the user and of the machine's
# software. Left out: the folders and the empty keys Windows Installer and Wine
# make for themselves on the first install or window (what they hold is kept).
snapshot() {  # name
  (cd "$WINEPREFIX/drive_c" && { find . -path ./windows -prune -o -print; find ./windows/Installer 2>/dev/null; } | sort) \
    | grep -v -x -e './windows/Installer' -e '.*/AppData/Roaming/Microsoft/Installer' >"$work/$1.files"
  local hive
  for hive in HKEY_CURRENT_USER 'HKEY_LOCAL_MACHINE\Software'; do
    run regedit /E "$(winpath "$work/$1.reg")" "$hive"
    iconv -f UTF-16 -t UTF-8 "$work/$1.reg" | tr -d '\r'
  done | python3 -c '
import re, sys
own = re.compile(r"\[HKEY_[A-Z_]+\\Software\\(Microsoft\\Installer|Microsoft\\Windows\\CurrentVersion\\Installer"
                 r"|Wine\\Temporary System Parameters)(\\|\])")
blocks = sys.stdin.read().split("\n\n")
sys.stdout.write("\n\n".join(b for b in blocks if not (own.match(b.strip()) and "\n" not in b.strip())))' >"$work/$1.keys"
}
snapshot before

products() {  # the Frametick entries in Apps and features: one "DisplayVersion" line each
  local hive
  for hive in HKCU HKLM; do
    run reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s
    tr -d '\r' <"$work/run.out" | awk '/^HKEY/ {key = $0} /DisplayName +REG_SZ +Frametick$/ {print key}'
  done
}
display_version() { run reg query "$1" /v DisplayVersion; tr -d '\r' <"$work/run.out" | awk '/DisplayVersion/ {print $3}'; }
msi_version() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" {print $2}'; }

# --- install per user -------------------------------------------------------------
msiexec /i "$(winpath "$msi")"
check "msiexec /i /qn installs for the user" test $? = 0
for file in frametick.exe frametick-cli.exe README.txt LICENSE.txt LICENSE-PostgreSQL.txt LICENSE-OpenSSL.txt; do
  check "$file in %LOCALAPPDATA%\\Programs\\Frametick" test -f "$install_dir/$file"
done
run "$install_dir/frametick-cli.exe" --version
check "the installed frametick-cli.exe --version says $version ($(tr -d '\r' <"$work/run.out"))" \
  grep -qx "frametick-cli $version" <(tr -d '\r' <"$work/run.out")

key() {  # a value's data: key, then /ve or /v NAME
  run reg query "$@"; tr -d '\r' <"$work/run.out" | sed -n -E 's/^ +[^ ].* +REG_[A-Z_]+ +(.*)$/\1/p; s/^ +[^ ].* +REG_[A-Z_]+ *$//p' | head -n 1
}
classes='HKCU\Software\Classes'
command_want="\"$win_install_dir\\frametick.exe\" \"%1\""
check "Applications\\frametick.exe opens a file with the installed program" \
  test "$(key "$classes\\Applications\\frametick.exe\\shell\\open\\command" /ve)" = "$command_want"
check "the ProgID Frametick.Photo opens a file with the installed program" \
  test "$(key "$classes\\Frametick.Photo\\shell\\open\\command" /ve)" = "$command_want"
missing=() types=$(msiinfo export "$msi" Registry | tr -d '\r' | awk -F'\t' '$3 ~ /SupportedTypes$/ {print $4}')
for ext in $types; do
  run_again reg query "$classes\\Applications\\frametick.exe\\SupportedTypes" /v "$ext" || missing+=("SupportedTypes $ext")
  run_again reg query "$classes\\$ext\\OpenWithProgids" /v Frametick.Photo || missing+=("$ext OpenWithProgids")
done
check "each of the $(wc -w <<<"$types") types in SupportedTypes and its OpenWithProgids (${missing[*]:-all there})" \
  test -n "$types" -a ${#missing[@]} -eq 0
check ".jpg's default program stays the other one's" test "$(key "$classes\\.jpg" /ve)" = OtherViewer.Image
check ".jpg's other Open with entry stays" run reg query "$classes\\.jpg\\OpenWithProgids" /v OtherViewer.Image

# The shortcut's target: the local path in the link's LinkInfo (MS-SHLLINK).
link=$profile/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Frametick.lnk
link_target() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 0x14)[0]
at = 0x4C
if flags & 1:  # HasLinkTargetIDList
    at += 2 + struct.unpack_from("<H", data, at)[0]
if flags & 2:  # HasLinkInfo: LocalBasePathOffset at +16
    base = at + struct.unpack_from("<I", data, at + 16)[0]
    print(data[base:data.index(b"\0", base)].decode("latin-1"))
# HasIconLocation: an icon of its own instead of the target's.
if flags & 0x40:
    print("an icon of its own")
PY
}
check "the Start menu shortcut Frametick.lnk" test -f "$link"
target=$(link_target "$link" 2>/dev/null)
# No icon location of its own: it shows the program's, the first in frametick.exe.
check "the shortcut starts the installed frametick.exe, with its icon ($target)" \
  test "$target" = "$win_install_dir\\frametick.exe"

products >"$work/products.txt"
check "one Frametick in Apps and features ($(wc -l <"$work/products.txt"))" test "$(wc -l <"$work/products.txt")" = 1
entry=$(head -n 1 "$work/products.txt")
shown=$(display_version "$entry")
check "Apps and features shows the version $(msi_version "$msi") ($shown)" test "$shown" = "$(msi_version "$msi")"
check "Apps and features shows the publisher" test -n "$(key "$entry" /v Publisher)"
check "Apps and features shows the web address" test -n "$(key "$entry" /v URLInfoAbout)"

# --- a photo opened through "Open with" --------------------------------------------
# The registered command is "PROGRAM" "%1"; the driver starts PROGRAM with the photo
# in the same quotes, as Explorer does, and checks the window reads it as the
# installed frametick-cli.exe does.
driver=$tree/tests/windows/frametick-driver.exe
if [ -z "$photo" ]; then
  echo "SKIPPED open with: no photo to open (scripts/fetch-photo-fixtures.sh fetches them)"
elif [ ! -f "$driver" ]; then
  fail "open with: no $driver"
else
  cp "$photo" "$work/" && cp "$driver" "$work/"
  photo_win=$(winpath "$work/$(basename "$photo")")
  registered=$(key "$classes\\Frametick.Photo\\shell\\open\\command" /ve)
  program=$(sed -n -E 's/^"(.*)" "%1"$/\1/p' <<<"$registered")
  FRAMETICK_HISTORY=off run "$install_dir/frametick-cli.exe" --no-history --photo "$photo_win" --json
  cp "$work/run.out" "$work/photo.json"
  drive() {
    (cd "$work" && FRAMETICK_HISTORY=off timeout 180 "$wine" frametick-driver.exe "$@" >"$work/drive.out" 2>/dev/null)
    tr -d '\r' <"$work/drive.out" | sed -E 's/^(PASS|FAIL) /\1 open with: /'
    failures=$((failures + $(grep -c '^FAIL' "$work/drive.out")))
    grep -q '^PASS\|^FAIL' "$work/drive.out" || fail "open with: frametick-driver.exe $1 printed nothing"
  }
  check "the registered command names the installed program ($registered)" test -n "$program"
  if [ -n "$program" ]; then
    drive start "$program" "$photo_win"
    drive dropped "$(winpath "$work/photo.json")" "$(basename "$photo")"
    drive close
  fi
fi

# The user's history and settings, which the programs make and uninstalling keeps:
# the reader keeps its reading of the photo, the settings file is the user's own.
history=$local_app_data/Frametick/history.sqlite
settings=$profile/AppData/Roaming/Frametick/frametick.conf
[ -n "$photo" ] && run "$install_dir/frametick-cli.exe" --photo "$(winpath "$photo")" --json
mkdir -p "$(dirname "$settings")" && printf 'history = on\r\n' >"$settings"
# A Canon owner's EDSDK.DLL beside the programs is theirs too.
edsdk=$install_dir/EDSDK.DLL
printf 'not the package'"'"'s\n' >"$edsdk"

# --- upgrade and downgrade --------------------------------------------------------
msiexec /i "$(winpath "$newer")"
check "msiexec /i of the newer package succeeds" test $? = 0
products >"$work/products.txt"
check "after the upgrade one Frametick in Apps and features ($(wc -l <"$work/products.txt"))" \
  test "$(wc -l <"$work/products.txt")" = 1
entry=$(head -n 1 "$work/products.txt")
shown=$(display_version "$entry")
check "after the upgrade Apps and features shows $(msi_version "$newer") ($shown)" test "$shown" = "$(msi_version "$newer")"
check "after the upgrade the programs are in the one folder" test -f "$install_dir/frametick.exe" -a -f "$install_dir/frametick-cli.exe"

msiexec /i "$(winpath "$msi")"
status=$?
check "the older package is refused over the newer one (exit $status)" test "$status" = "$MSI_FAILED"
check "the refusal is the newer version's launch condition" grep -aq "FRAMETICK_NEWER_FOUND = {" "$work/msiexec.log"
shown=$(display_version "$entry")
check "after the refusal Apps and features still shows $(msi_version "$newer") ($shown)" test "$shown" = "$(msi_version "$newer")"

# --- uninstall --------------------------------------------------------------------
msiexec /x "$(winpath "$newer")"
check "msiexec /x succeeds" test $? = 0
[ -z "$photo" ] || check "the history stays" test -s "$history"
check "the settings stay" test -s "$settings"
check "the EDSDK.DLL put beside the programs stays" test -s "$edsdk"
rm -f "$edsdk" && rmdir "$install_dir" "$(dirname "$install_dir")" 2>/dev/null
snapshot after
# Left out: what the user's runs made.
grep -v -e '/AppData/Local/Frametick' -e '/AppData/Roaming/Frametick' "$work/after.files" | diff "$work/before.files" - >"$work/left-files.txt"
check "uninstalling leaves no file or folder of the package's ($(grep -c '^>' "$work/left-files.txt") left)" \
  test ! -s "$work/left-files.txt"
diff "$work/before.keys" "$work/after.keys" >"$work/left-keys.txt"
check "uninstalling leaves the keys as they were before ($(grep -c '^[<>] \[' "$work/left-keys.txt") keys differ)" \
  test ! -s "$work/left-keys.txt"
[ -s "$work/left-files.txt" ] && head -n 20 "$work/left-files.txt"
[ -s "$work/left-keys.txt" ] && head -n 20 "$work/left-keys.txt"

# --- per machine ------------------------------------------------------------------
machine_dir=$(unixpath 'C:\Program Files\Frametick')
msiexec /i "$(winpath "$msi")" ALLUSERS=1
check "msiexec /i ALLUSERS=1 succeeds" test $? = 0
check "ALLUSERS=1 installs into Program Files" test -f "$machine_dir/frametick.exe" -a -f "$machine_dir/frametick-cli.exe"
check "ALLUSERS=1 leaves the user's Programs folder alone" test ! -e "$install_dir"
check "ALLUSERS=1 registers Open with for the machine" \
  test "$(key 'HKLM\Software\Classes\Applications\frametick.exe\shell\open\command' /ve)" = "\"C:\\Program Files\\Frametick\\frametick.exe\" \"%1\""
check "ALLUSERS=1 writes no key of the user's" test "$(key "$classes\\Applications\\frametick.exe" /v FriendlyAppName)" = ""
msiexec /x "$(winpath "$msi")" ALLUSERS=1
check "msiexec /x ALLUSERS=1 succeeds" test $? = 0
check "the per-machine uninstall removes the folder" test ! -e "$machine_dir"
check "the per-machine uninstall removes the keys" test "$(key 'HKLM\Software\Classes\Applications\frametick.exe' /v FriendlyAppName)" = ""

# --- the other architecture's package of the same release ---------------------------
# The i686 package installed, the x64 one of the same version replaces it (a 64-bit
# Windows takes both; a 32-bit prefix cannot install the x64 one).
if [ "$arch" = x64 ]; then
  other=$work/Frametick-$version-i686.msi
  (cd "$tree/packaging/files" && python3 "$source_dir/packaging/windows/build-msi.py" "$tree/packaging/frametick.wxs" \
     "$other" "$version" x86 "$upgrade_code" >"$work/other.log" 2>&1) || fail "the i686 package: $(tail -n 3 "$work/other.log")"
  msiexec /i "$(winpath "$other")"
  check "the i686 package of $version installs" test $? = 0
  msiexec /i "$(winpath "$msi")"
  check "the x64 package of $version installs over it" test $? = 0
  products >"$work/products.txt"
  check "then one Frametick in Apps and features, the x64 one" \
    test "$(wc -l <"$work/products.txt")" = 1 -a "$(sed 's/.*\\//' "$work/products.txt")" = "$code"
  msiexec /x "$(winpath "$msi")"
  check "and its uninstall removes the folder" test $? = 0 -a ! -e "$install_dir"
fi

echo "installer: $failures failed"
[ "$failures" -eq 0 ]
