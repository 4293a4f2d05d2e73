#!/usr/bin/env bash
# Installs the Debian packages that the named areas list in scripts/packages/ and
# that are not installed yet. Areas: core, qt, gphoto2, photo, history (what the
# programs and their build need; scripts/run.sh installs these), their tests' tools
# (core-tests, qt-tests, ...), json, fuzz, windows, photo-windows, release; or all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- all
if [ "$1" = all ]; then
  lists=("$here"/packages/*.txt)
else
  lists=()
  for area in "$@"; do
    [ -f "$here/packages/$area.txt" ] && lists+=("$here/packages/$area.txt")
  done
fi
[ ${#lists[@]} -gt 0 ] || exit 0

missing=()
for pkg in $(sed -e 's/#.*//' "${lists[@]}" | tr -s ' \t' '\n\n' | sort -u); do
  # One line per architecture known (libgphoto2-6 and libgphoto2-6:i386 once Wine's
  # i386 packages are in): installed for one is installed.
  dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -qx 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
# A package of another architecture (wine32:i386) needs that architecture enabled.
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
  if [ "$arch" != "$(dpkg --print-architecture)" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${sudo[@]}" dpkg --add-architecture "$arch"
  fi
done
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
