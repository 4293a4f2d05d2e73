#!/usr/bin/env bash
# The web page: builds the WebAssembly module and the page (preset wasm, into
# build/wasm/web/), then runs its tests in Debian's Chromium through Playwright
# (tests/web/run.mjs), every reading against the native frametick-cli's. Needs the
# native build's frametick-cli (cmake --build --preset native). playwright-core is
# installed from tests/web/package-lock.json into build/web-tests/, never into the
# checkout; no browser is downloaded. Writes the page's screenshots into
# docs/screenshots/. Ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${FRAMETICK_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Debian's emscripten runs its JavaScript tools under the machine's node, which
# finds Debian's acorn here.
export NODE_PATH=/usr/share/nodejs

fail() { echo "$*"; echo "0 passed, 1 failed"; exit 1; }

cli=build/native/app/cli/frametick-cli
[ -x "$cli" ] || fail "no $cli: build the native preset first"
fixtures=$(bash scripts/fetch-photo-fixtures.sh) || fail "fetching the photo fixtures failed"
bash scripts/fetch-web-sources.sh >/dev/null || fail "fetching the zlib and expat sources failed"

start=$(date +%s)
cmake --preset wasm >build/wasm-configure.log 2>&1 || { cat build/wasm-configure.log; fail "configuring wasm failed"; }
cmake --build --preset wasm -j"$jobs" || fail "the wasm build failed"
echo "wasm build: $(( $(date +%s) - start )) s"

# npm comes with some builds of Node.js; Debian's is a package of its own.
if ! command -v npm >/dev/null; then
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends npm || fail "installing npm failed"
fi
tests=build/web-tests
mkdir -p "$tests"
cp tests/web/package.json tests/web/package-lock.json "$tests/"
npm ci --prefix "$tests" --ignore-scripts --no-audit --no-fund --loglevel=error || fail "installing playwright-core failed"

rm -rf "$tests/work"
NODE_PATH=$PWD/$tests/node_modules node tests/web/run.mjs --web build/wasm/web --cli "$cli" \
  --fixtures "$fixtures" --work "$tests/work" --screenshots docs/screenshots
