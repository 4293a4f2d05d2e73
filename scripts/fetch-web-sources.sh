#!/usr/bin/env bash
# Fetches Debian's zlib and expat source packages (with Debian's patches applied)
# into build/zlib-source/ and build/expat-source/ (never committed): the WebAssembly
# build compiles them for libexiv2 (cmake/Exiv2Wasm.cmake), where emscripten's own
# ports would download them. Needs the deb-src entry that
# scripts/fetch-photo-fixtures.sh adds and dpkg-source. Prints the two folders.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/fetch-photo-fixtures.sh >/dev/null  # the deb-src entry

# fetch PACKAGE FOLDER FILE: the source of PACKAGE in build/FOLDER, unless FILE is there.
fetch() {
  local package=$1 dest=build/$2 marker=$3 work dsc
  if [ -f "$dest/$marker" ]; then echo "$PWD/$dest"; return; fi
  mkdir -p build
  work=$(mktemp -d "build/$package-download.XXXXXX")
  (cd "$work" && apt-get source --download-only "$package" >&2)
  dsc=$(ls "$work"/"$package"_*.dsc | head -n 1)
  dpkg-source --no-check -x "$dsc" "$work/src" >&2
  rm -rf "$dest" && mv "$work/src" "$dest"
  rm -rf "$work"
  echo "$PWD/$dest"
}

fetch zlib zlib-source inflate.c
fetch expat expat-source lib/xmlparse.c
