#!/usr/bin/env bash
# Builds Frametick and opens its window on the built-in virtual camera; where there
# is no display, reads the virtual camera in the terminal instead. Extra arguments
# go to the program (for example --port=ptpip:192.168.1.23 to read a real camera).
# --web instead builds the web page (build/wasm/web/) and serves it on this machine
# alone (loopback, port FRAMETICK_WEB_PORT or 8765), printing its address.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --web ]; then
  bash scripts/install-deps.sh web
  bash scripts/fetch-web-sources.sh >/dev/null
  export NODE_PATH=/usr/share/nodejs  # Debian's acorn, for emscripten's tools
  cmake --preset wasm >/dev/null
  cmake --build --preset wasm -j"${FRAMETICK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
  port=${FRAMETICK_WEB_PORT:-8765}
  echo "Frametick's web page: http://127.0.0.1:$port/ (Ctrl+C stops it)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/wasm/web
fi
# What the programs and their build need; the tests' tools come with scripts/test.sh.
bash scripts/install-deps.sh core qt gphoto2 photo history
cmake --preset native -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset native -j"${FRAMETICK_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target frametick-cli $( [ -d app/qt ] && echo frametick )

args=("$@")
[ ${#args[@]} -gt 0 ] || args=(--virtual-camera)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/native/app/qt/frametick ]; then
  exec build/native/app/qt/frametick "${args[@]}"
fi
echo "No display: reading in the terminal." >&2
exec build/native/app/cli/frametick-cli "${args[@]}"
