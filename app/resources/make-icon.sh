#!/bin/sh
# Renders the program's icon from frametick.svg: the Windows icon (16-256 px) and
# the 256 px PNG the Qt window uses. Needs rsvg-convert (librsvg2-bin) and convert
# (imagemagick). The outputs are committed, so a build does not need either.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$here/frametick.svg" -o "$tmp/$size.png"
done
cp "$tmp/256.png" "$here/frametick-256.png"
convert "$tmp/16.png" "$tmp/24.png" "$tmp/32.png" "$tmp/48.png" "$tmp/64.png" "$tmp/128.png" "$tmp/256.png" \
  "$here/frametick.ico"
