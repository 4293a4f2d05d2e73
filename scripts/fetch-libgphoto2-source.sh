#!/usr/bin/env bash
# Fetches Debian's libgphoto2 source package (the version libgphoto2-dev is built
# from, with Debian's patches applied) and keeps of it what the ptp2 camera driver is
# built from: camlibs/ptp2 and two internal headers, in build/libgphoto2-source/
# (never committed). camera/gphoto2/ptp2/ patches and compiles that driver. Needs the
# deb-src entry that scripts/fetch-photo-fixtures.sh adds and dpkg-source. Prints the
# folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=build/libgphoto2-source
if [ -f "$dest/camlibs/ptp2/ptpip.c" ] && [ -f "$dest/VERSION" ]; then echo "$PWD/$dest"; exit 0; fi
bash scripts/fetch-photo-fixtures.sh >/dev/null  # the deb-src entry

version=$(dpkg-query -W -f='${Version}' libgphoto2-dev)
mkdir -p build
work=$(mktemp -d build/libgphoto2-download.XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source --download-only "libgphoto2=$version" >&2)
dsc=$(ls "$work"/libgphoto2_*.dsc | head -n 1)
dpkg-source --no-check -x "$dsc" "$work/src" >&2
rm -rf "$dest" && mkdir -p "$dest/camlibs" "$dest/libgphoto2" "$dest/libgphoto2_port/libgphoto2_port"
cp -r "$work/src/camlibs/ptp2" "$dest/camlibs/"
cp "$work/src/libgphoto2/i18n.h" "$dest/libgphoto2/"
cp "$work/src/libgphoto2_port/libgphoto2_port/compiletime-assert.h" "$dest/libgphoto2_port/libgphoto2_port/"
cp "$work/src/COPYING" "$dest/" 2>/dev/null || true
echo "${version%%-*}" >"$dest/VERSION"
echo "$PWD/$dest"
