#!/usr/bin/env bash
# Over a cable against over the network, measured inside the USB test machine
# (tests/usb/vm.sh): whole-process wall time of `frametick-cli --json` to the count,
# for the same bodies over usb: (the emulator on FunctionFS, dummy_hcd) and over
# PTP/IP on the machine's loopback, RUNS readings each; and the machine's own cost
# (a boot that runs `true`, initramfs and all), BOOTS times. Not a test: the figures
# depend on the machine and its load (the machine is emulated in software, so its
# times are several times a real computer's).
#
#   bench/usb-vs-ptpip.sh [--build-dir build/native] [--runs 5] [--boots 3] [BODY.json...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/native
runs=5
boots=3
bodies=()
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build=$(cd "$2" && pwd); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --boots) boots=$2; shift 2 ;;
    *) bodies+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"); shift ;;
  esac
done
[ ${#bodies[@]} -gt 0 ] || bodies=("$root"/tests/ptpip/bodies/{nikon-d5300-card,fujifilm-x-t3,canon-eos-r5-card}.json "$root/tests/scenarios/good.json")
fixtures=${FRAMETICK_PHOTO_FIXTURES:-$root/build/exiv2-source/test/data}
export FRAMETICK_PHOTO_FIXTURES=$fixtures

echo "boot: vm.sh -- true, $boots times"
for _ in $(seq "$boots"); do
  start=$(date +%s.%N)
  bash "$root/tests/usb/vm.sh" --build "$build" -- true
  echo "  $(echo "$(date +%s.%N) - $start" | bc) s"
done

# Inside: hundredths of a second from /proc/uptime around each reading.
cli=$build/app/cli/frametick-cli
emulator=$build/tests/ptpip/frametick-eos-emulator
inner='
now() { cut -d" " -f1 /proc/uptime | tr -d .; }
for b in "$@"; do
  frametick-usb-plug 0 "$b" "$FRAMETICK_PHOTO_FIXTURES" || exit 1
  port=usb:001,$(printf %03d "$(cat /sys/bus/usb/devices/1-1/devnum)")
  "$EMULATOR" --scenario="$b" --fixtures="$FRAMETICK_PHOTO_FIXTURES" >/tmp/ip-port &
  sleep 1
  ip=$(head -n 1 /tmp/ip-port)
  for transport in usb ptpip; do
    if [ $transport = usb ]; then p=$port; else p=ptpip:127.0.0.1:$ip:$ip; fi
    total=0; counts=""
    for r in $(seq "$RUNS"); do
      t0=$(now); "$CLI" --json --port="$p" >/tmp/reading 2>/dev/null; t1=$(now)
      total=$((total + t1 - t0))
      counts="$counts $(grep -o "\"shutter_count\": [0-9a-z]*" /tmp/reading | cut -d" " -f2)"
    done
    echo "$(basename "$b") $transport: mean $((total / RUNS))0 ms over $RUNS readings (counts:$counts)"
  done
  kill %1 2>/dev/null || true
  frametick-usb-plug --remove 0
done
'
echo "time to the count inside the machine, $runs readings each"
FRAMETICK_USB_VM_FILES=$(IFS=:; echo "${bodies[*]}") \
  bash "$root/tests/usb/vm.sh" --build "$build" -- \
  env RUNS="$runs" CLI="$cli" EMULATOR="$emulator" sh -c "$inner" sh "${bodies[@]}"
