#!/usr/bin/env bash
# Fetches Debian's ExifTool source package (libimage-exiftool-perl) into
# build/exiftool-source/ (never committed) and prints its t/images folder: ExifTool's
# own sample files, among them a Canon CR3 (CanonRaw.cr3, an EOS M50). Needs the
# deb-src entry that scripts/fetch-photo-fixtures.sh adds.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=build/exiftool-source
if [ -d "$dest/t/images" ]; then echo "$PWD/$dest/t/images"; exit 0; fi
bash scripts/fetch-photo-fixtures.sh >/dev/null  # the deb-src entry

mkdir -p build
work=$(mktemp -d build/exiftool-download.XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source --download-only libimage-exiftool-perl >&2)
orig=$(ls "$work"/libimage-exiftool-perl_*.orig.tar.* | head -n 1)
mkdir -p "$work/src"
tar -xf "$orig" -C "$work/src"
rm -rf "$dest"
mv "$work"/src/Image-ExifTool-* "$dest"
echo "$PWD/$dest/t/images"
