#!/bin/sh
# Runs a command with one frametick-eos-emulator per body or scenario named, their
# addresses in FRAMETICK_WPD_PTPIP (in order), then stops the emulators it started.
#   with-emulators.sh EMULATOR FIXTURES [--bytes=FILE] BODY... -- COMMAND [ARGUMENT...]
# FIXTURES is the photo folder the bodies' cards name. --bytes: the first emulator
# writes the object bytes it sent there. The command's exit status is the script's.
set -u
emulator=$1 fixtures=$2
shift 2
bytes=
case "${1:-}" in --bytes=*) bytes=${1#--bytes=}; shift; mkdir -p "$(dirname "$bytes")"; rm -f "$bytes" ;; esac
[ -x "$emulator" ] || { echo "with-emulators.sh: no emulator at $emulator (build the native preset first)" >&2; exit 1; }
work=$(mktemp -d)
pids=
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
addresses=
n=0
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  n=$((n + 1))
  extra=
  [ "$n" = 1 ] && [ -n "$bytes" ] && extra="--byte-count=$bytes"
  # The emulator prints its port first; its idle timeout ends it if this script is killed.
  "$emulator" "--scenario=$1" "--fixtures=$fixtures" --idle-timeout=120 $extra >"$work/port.$n" 2>"$work/err.$n" </dev/null &
  pids="$pids $!"
  port=
  for _ in $(seq 100); do
    port=$(head -n 1 "$work/port.$n" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.05
  done
  if [ -z "$port" ]; then
    echo "with-emulators.sh: the emulator printed no port for $1: $(cat "$work/err.$n")" >&2
    exit 1
  fi
  addresses="${addresses:+$addresses,}127.0.0.1:$port"
  shift
done
[ "${1:-}" = -- ] || { echo "usage: with-emulators.sh EMULATOR FIXTURES [--bytes=FILE] BODY... -- COMMAND..." >&2; exit 2; }
shift
FRAMETICK_WPD_PTPIP=$addresses
export FRAMETICK_WPD_PTPIP
"$@"
