#!/usr/bin/env bash
# Fetches Debian's exiv2 source package (the same version as libexiv2-dev) into
# build/exiv2-source/ (never committed) and prints its test/data folder: real camera
# files for the photo tests. The Windows builds compile the library from it too.
# Needs a deb-src entry for the Debian archive; adds one, signed by the archive's
# keyring, when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=build/exiv2-source
if [ -d "$dest/test/data" ]; then echo "$PWD/$dest/test/data"; exit 0; fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  . /etc/os-release
  "${sudo[@]}" tee /etc/apt/sources.list.d/frametick-debian-src.sources >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME} ${VERSION_CODENAME}-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  "${sudo[@]}" apt-get update -q >&2
fi

mkdir -p build
work=$(mktemp -d build/exiv2-download.XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source --download-only exiv2 >&2)
orig=$(ls "$work"/exiv2_*.orig.tar.* | head -n 1)
mkdir -p "$work/src"
tar -xf "$orig" -C "$work/src"
rm -rf "$dest" && mkdir -p "$(dirname "$dest")"
mv "$work"/src/exiv2-* "$dest"
echo "$PWD/$dest/test/data"
