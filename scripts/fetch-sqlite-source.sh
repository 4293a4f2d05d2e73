#!/usr/bin/env bash
# Fetches Debian's sqlite3 source package (the version libsqlite3-dev is built from,
# with Debian's patches applied) and makes SQLite's one-file form of it, sqlite3.c
# and sqlite3.h, in build/sqlite-source/ (never committed). The Windows builds
# compile their SQLite from it (cmake/SqliteWindows.cmake). Needs the deb-src entry
# that scripts/fetch-photo-fixtures.sh adds, dpkg-source, a C compiler and tclsh.
# Prints the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=build/sqlite-source
if [ -f "$dest/sqlite3.c" ] && [ -f "$dest/sqlite3.h" ]; then echo "$PWD/$dest"; exit 0; fi
bash scripts/fetch-photo-fixtures.sh >/dev/null  # the deb-src entry

mkdir -p build
work=$(mktemp -d build/sqlite-download.XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source --download-only sqlite3 >&2)
dsc=$(ls "$work"/sqlite3_*.dsc | head -n 1)
# dpkg-source applies Debian's patches, its security fixes among them.
dpkg-source --no-check -x "$dsc" "$work/src" >&2
mkdir -p "$work/build"
# The one-file form is made by the source's own tools, built for this machine.
(cd "$work/build" && CC=cc "../src/configure" --disable-tcl >configure.log 2>&1 &&
  make sqlite3.c AMALGAMATION_LINE_MACROS=--linemacros=0 >make.log 2>&1) || {
  tail -n 30 "$work/build/configure.log" "$work/build/make.log" >&2 || true
  echo "fetch-sqlite-source: making sqlite3.c failed" >&2
  exit 1
}
rm -rf "$dest" && mkdir -p "$dest"
cp "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$work/src/VERSION" "$dest/"
cp "$work/src/LICENSE.md" "$dest/" 2>/dev/null || true
echo "$PWD/$dest"
