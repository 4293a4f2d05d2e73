#!/usr/bin/env bash
# Runs a test on its own X server (Xvfb), on Qt's X11 platform: what the clipboard
# holds is read there by another program (xclip), as a user's other programs read it.
# Usage: under-xvfb.sh COMMAND [ARGUMENT]...
# Exit status 77 (skipped) when Xvfb or xclip is missing.
set -uo pipefail
for tool in Xvfb xclip; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display") QT_QPA_PLATFORM=xcb
# Qt's own file dialog, whatever desktop the machine has.
unset QT_QPA_PLATFORMTHEME
"$@"
