#!/usr/bin/env bash
# Opens a photo as a file manager's "Open With" does: `gio launch` of the desktop
# entry with the photo, under its own Xvfb, the program found on PATH as when it is
# installed; then reads the count field of the window that opened (a click into it,
# select all, copy) and compares it with the command-line reader's count.
# Usage: open-with.sh FRAMETICK FRAMETICK-CLI DESKTOP-ENTRY PHOTO [NAME]
# NAME: open a copy of PHOTO under that name (a file manager knows a type by its name).
# Exit status 77 (skipped) when a tool it needs is missing.
set -uo pipefail
frametick=$1 cli=$2 entry=$3 photo=$4 name=${5:-}
for tool in Xvfb gio xdotool xclip python3 update-desktop-database; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
# The count field's centre in the window: the group box's place plus the field's
# (ui/FormDescription.h).
count_x=$((8 + 143 + 60)) count_y=$((8 + 110 + 10))

expected=$("$cli" --photo "$photo" --json 2>/dev/null |
  python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["shutter_count"])')
case $expected in '' | None) echo "FAIL: the command-line reader reads no count from $photo"; exit 1 ;; esac

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/data/applications"
ln -s "$(realpath "$frametick")" "$work/bin/frametick"
cp "$entry" "$work/data/applications/frametick.desktop"
if [ -n "$name" ]; then cp "$photo" "$work/$name" && photo=$work/$name; fi

# "Open With" offers the programs whose entries list the file's type, as the cache
# a package's installation builds says.
update-desktop-database "$work/data/applications" || { echo "FAIL: update-desktop-database"; exit 1; }
type=$(gio info -a standard::content-type "$photo" | sed -n 's/^ *standard::content-type: //p')
offered=no
for _ in 1 2 3; do  # GLib may not see a cache written within the same second
  if PATH="$work/bin:$PATH" XDG_DATA_HOME="$work/data" gio mime "$type" | grep -q '^[[:space:]]frametick.desktop$'; then
    offered=yes; break
  fi
  sleep 1
done
[ "$offered" = yes ] || { echo "FAIL: Open With does not offer Frametick for $type"; exit 1; }
echo "PASS: Open With offers Frametick for $type"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")

PATH="$work/bin:$PATH" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb \
  gio launch "$work/data/applications/frametick.desktop" "$photo" >"$work/launch.log" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: gio launch exits $status: $(cat "$work/launch.log")"; exit 1; }
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Frametick' 2>/dev/null | head -n 1)
[ -n "$window" ] || { echo "FAIL: no Frametick window opened"; exit 1; }
pids+=($(xdotool getwindowpid "$window" 2>/dev/null))

got=
for _ in $(seq 1 40); do
  xdotool windowfocus --sync "$window" mousemove --window "$window" "$count_x" "$count_y" click 1 \
    key ctrl+a ctrl+c 2>/dev/null
  got=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
  [ "$got" = "$expected" ] && break
  sleep 0.5
done
if [ "$got" = "$expected" ]; then
  echo "PASS: gio launch of the desktop entry with $(basename "$photo") shows the count $expected"
else
  echo "FAIL: the count field shows '$got', the photo's count is $expected"
  exit 1
fi
