#!/bin/sh
# Runs a Windows program of the mingw builds under Wine: wine64 for an x86-64
# program, the 32-bit wine (Debian's wine32:i386) for an i686 one. The mingw
# toolchains name it as CMake's CMAKE_CROSSCOMPILING_EMULATOR, so ctest runs the
# Windows builds' tests like native ones.
#
#   wine-run.sh PROGRAM.exe [ARGUMENT...]   run it (once more when Wine lost it, below);
#                                           exit 77 (a skip) where no 32-bit Wine runs
#   wine-run.sh --up win32|win64            make the prefix $WINEPREFIX if it is missing
#                                           (a copy of a template, below), then start a persistent wineserver for it and
#                                           the prefix's services
#   wine-run.sh --down                      stop that wineserver
#   wine-run.sh --can-run-32                exit 0 when 32-bit Windows programs can run here
#
# Without a persistent server a program now and then starts while the previous
# one's server is still exiting, and prints nothing.
set -u
wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
: "${WINEDEBUG:=-all}"
export WINEDEBUG

# A kernel without IA-32 emulation refuses the 32-bit loader ("Exec format error").
can_run_32() { "$wine32" --version >/dev/null 2>&1; }

no_32_bit() {
  echo "*** SKIPPED: this machine cannot run 32-bit programs: '$wine32 --version' fails" >&2
  echo "*** (install wine32:i386 after 'dpkg --add-architecture i386'; the kernel needs IA-32 emulation)" >&2
  exit 77
}

# The machine field of a PE file's header: 014c for i386, 8664 for x86-64.
pe_machine() {
  header=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$header" ] || return 1
  od -An -tx2 -j$((header + 4)) -N2 "$1" | tr -d ' '
}

# A new prefix is a copy of one made once per architecture and Wine version (making
# one takes Wine 8 to 18 s; a copy, a fraction of one): the templates lie in the
# checkout's build/wine-templates, or in $FRAMETICK_WINE_TEMPLATES. Tests that make
# prefixes at once wait for the first to make the template.
templates=${FRAMETICK_WINE_TEMPLATES:-$(cd "$(dirname "$0")/.." && pwd)/build/wine-templates}
new_prefix() {  # win32|win64, loader
  version=$("$2" --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' _)
  template=$templates/$1-${version:-wine}
  mkdir -p "$templates" "$WINEPREFIX" || return 1
  (
    flock 9 || exit 1
    [ -f "$template/system.reg" ] && exit 0
    making=$template.making
    rm -rf "$making" && mkdir -p "$making" || exit 1
    WINEPREFIX=$making WINEARCH=$1 WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=" "$2" wineboot -i >/dev/null 2>&1
    WINEPREFIX=$making "$wineserver" -w
    [ -f "$making/system.reg" ] && rm -rf "$template" && mv "$making" "$template"
  ) 9>"$templates/$1.lock" || return 1
  # Wine's own programs and libraries (1.2 GB of a 1.3 GB prefix) are never written
  # once made: hard links to them, where the file system allows; the registry, the
  # users' folders and the rest are copies of their own.
  mkdir -p "$WINEPREFIX/drive_c/windows"
  for binaries in system32 syswow64 winsxs; do
    [ -d "$template/drive_c/windows/$binaries" ] || continue
    cp -al "$template/drive_c/windows/$binaries" "$WINEPREFIX/drive_c/windows/" 2>/dev/null ||
      cp -a "$template/drive_c/windows/$binaries" "$WINEPREFIX/drive_c/windows/" || return 1
  done
  cp -an "$template/." "$WINEPREFIX/"
}

case "${1:-}" in
  --can-run-32)
    can_run_32
    exit $? ;;
  --up)
    arch=${2:-win64}
    loader=$wine64
    if [ "$arch" = win32 ]; then
      can_run_32 || no_32_bit
      loader=$wine32
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      new_prefix "$arch" "$loader" || exit 1
    fi
    # The server and the prefix's own services (started by the first program) outlive
    # this script, and must not hold the caller's output open: a ctest or a pipe
    # would wait for them.
    "$wineserver" -p </dev/null >/dev/null 2>&1 || exit 1
    "$loader" wineboot </dev/null >/dev/null 2>&1
    exit 0 ;;
  --down)
    "$wineserver" -k >/dev/null 2>&1  # none running (the runs were skipped) is fine too
    exit 0 ;;
  "")
    echo "usage: wine-run.sh PROGRAM.exe [ARGUMENT...] | --up win32|win64 | --down | --can-run-32" >&2
    exit 2 ;;
esac

case "$(pe_machine "$1")" in
  014c) can_run_32 || no_32_bit; loader=$wine32 ;;
  8664) loader=$wine64 ;;
  *) echo "wine-run.sh: $1 is not an i386 or x86-64 Windows program" >&2; exit 2 ;;
esac

# Our programs say something on every path, so a failed run that printed nothing at
# all never reached the program: under load Wine now and then loses a starting
# process. Such a run is made once more, with Wine's own errors shown. The output
# goes through files to tell, and then to the caller's streams.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$loader" "$@" >"$out" 2>"$err"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  echo "wine-run.sh: Wine started nothing ($1, exit $status); running it once more" >&2
  WINEDEBUG=err+all "$loader" "$@" >"$out" 2>"$err"
  status=$?
fi
cat "$out"
cat "$err" >&2
exit "$status"
