#!/usr/bin/env bash
# Opens the Linux window on the built-in virtual camera, presses Connect, and saves
# the window as docs/screenshots/linux.png; opens its context menu with a right-click
# and saves docs/screenshots/linux-menu.png (OUTPUT with "-menu"); then drops a photo
# on it, as a file manager does, and saves docs/screenshots/linux-photo.png (OUTPUT
# with "-photo"). Starts
# its own Xvfb when there is no display. Usage: scripts/screenshot-linux.sh [PROGRAM [OUTPUT]]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/native/app/qt/frametick}
output=${2:-docs/screenshots/linux.png}
title='Frametick v1.0b For Canon EOS DSLR - FREE'
# The Connect button's centre in the window: the group at (8, 8), the button at
# (188, 265) in it, 75 x 25.
connect_x=$((8 + 188 + 75 / 2))
connect_y=$((8 + 265 + 25 / 2))

fail() { echo "screenshot-linux: $*" >&2; exit 1; }
for tool in xdotool import compare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/packages/qt-tests.txt lists what to install)"
done
[ -x "$program" ] || fail "$program is not built"

tmp=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
cleanup() {
  local status=$?
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || fail "no display and no Xvfb"
  # Xvfb picks a free display number and writes it to the descriptor.
  exec 3>"$tmp/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  [ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$tmp/display")"
  # A window manager, where there is one, draws the title bar the picture shows.
  if command -v icewm >/dev/null; then
    icewm >"$tmp/wm.log" 2>&1 &
    wm_pid=$!
    sleep 0.5
  fi
fi

QT_QPA_PLATFORM=xcb "$program" --virtual-camera >"$tmp/program.log" 2>&1 &
app_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$app_pid" --name "^${title}\$" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$tmp/program.log")"
  sleep 0.1
done
[ -n "$window" ] || fail "the window did not open: $(cat "$tmp/program.log")"
# Wait until the window has been drawn (more than a handful of colours).
for _ in $(seq 50); do
  import -frame -window "$window" "$tmp/before.png"
  [ "$(identify -format '%k' "$tmp/before.png")" -gt 16 ] && break
  sleep 0.1
done

xdotool mousemove --window "$window" "$connect_x" "$connect_y" click 1
# Let the reading finish and the pointer leave the button, so it is drawn at rest.
sleep 1
xdotool mousemove --window "$window" 1 1
sleep 0.5
mkdir -p "$(dirname "$output")"
# With its frame, where a window manager drew one.
import -frame -window "$window" "$output"

# Connect must have changed what the window shows (the fields and the status).
changed=$(compare -metric AE "$tmp/before.png" "$output" null: 2>&1 || true)
[ "${changed%%[!0-9]*}" -gt 0 ] 2>/dev/null || fail "pressing Connect changed nothing on the screen"
echo "screenshot-linux: saved $output ($(identify -format '%wx%h' "$output"), $changed pixels changed by Connect)"

# The context menu, opened with a right-click on the group box: a window of its own,
# so the picture is cut from the screen around the window, with room for the menu.
menu_output=${output%.png}-menu.png
click_x=150 click_y=240
xdotool mousemove --window "$window" "$click_x" "$click_y" click 3
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# The frame a window manager drew: its title bar above and borders around.
frame_top=$((Y > 30 ? 30 : Y)) frame_side=$((X > 6 ? 6 : X))
import -window root -crop "$((WIDTH + 2 * frame_side + 140))x$((HEIGHT + frame_top + frame_side))+$((X - frame_side))+$((Y - frame_top))" \
  +repage "$menu_output"
xdotool key Escape
sleep 0.3
echo "screenshot-linux: saved $menu_output ($(identify -format '%wx%h' "$menu_output"))"

# A photo dropped on the window (XDND, with the tool the Windows checks use too).
photo_output=${output%.png}-photo.png
xdnd=build/native/tests/xdnd/frametick-xdnd-drop
photo=build/exiv2-source/test/data/_DSC8437.exv
if [ ! -x "$xdnd" ] || [ ! -f "$photo" ]; then
  echo "screenshot-linux: no $photo_output: $xdnd or $photo is missing (scripts/fetch-photo-fixtures.sh)"
  exit 0
fi
"$xdnd" "$title" "$PWD/$photo" || fail "the window did not take the dropped photo"
sleep 1
import -frame -window "$window" "$photo_output"
changed=$(compare -metric AE "$output" "$photo_output" null: 2>&1 || true)
[ "${changed%%[!0-9]*}" -gt 0 ] 2>/dev/null || fail "dropping a photo changed nothing on the screen"
echo "screenshot-linux: saved $photo_output ($(identify -format '%wx%h' "$photo_output"), $changed pixels changed by the photo)"

