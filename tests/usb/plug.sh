#!/bin/sh
# Inside the USB test machine: plugs a camera in. Makes the configfs gadget gN with
# one FunctionFS function, starts the emulator on it playing BODY, and binds the gadget
# to dummy_udc.N, so that it enumerates on bus N+1 of the dummy host controller.
#
#   frametick-usb-plug N BODY.json FIXTURES_DIR [EMULATOR_OPTION...]
#   frametick-usb-plug --unplug N       (unbinds the gadget: the cable pulled out)
#   frametick-usb-plug --replug N       (binds it again)
#   frametick-usb-plug --remove N       (unplugs it and takes the gadget apart)
set -e
g=/sys/kernel/config/usb_gadget
gone() {  # waits until bus N+1 has no device
  t=0
  while [ -e "/sys/bus/usb/devices/$(($1 + 1))-1" ] && [ $t -lt 300 ]; do t=$((t + 1)); sleep 0.05; done
}
case $1 in
  --unplug) echo "" >"$g/g$2/UDC"; gone "$2"; exit 0 ;;
  --replug) echo "dummy_udc.$2" >"$g/g$2/UDC"; exit 0 ;;
  --remove)
    d=$g/g$2
    [ -d "$d" ] || exit 0
    [ -z "$(cat "$d/UDC")" ] || echo "" >"$d/UDC"
    gone "$2"
    if [ -f "/run/gadget$2.pid" ]; then kill "$(cat "/run/gadget$2.pid")" 2>/dev/null || true; fi
    # FunctionFS lets go of its instance once the emulator's files are closed.
    t=0
    while ! umount "/ffs/$2" 2>/dev/null; do t=$((t + 1)); [ $t -lt 100 ] || exit 1; sleep 0.05; done
    rm -f "$d/configs/c.1/ffs.ptp$2"
    rmdir "$d/configs/c.1/strings/0x409" "$d/configs/c.1" "$d/functions/ffs.ptp$2" "$d/strings/0x409" "$d"
    exit 0 ;;
esac
n=$1 body=$2 fixtures=$3
shift 3
emulator=${FRAMETICK_USB_EMULATOR:?the emulator is named by FRAMETICK_USB_EMULATOR}

d=$g/g$n
mkdir -p "$d" "$d/strings/0x409" "$d/configs/c.1/strings/0x409" "$d/functions/ffs.ptp$n"
mkdir -p "/ffs/$n"
grep -q " /ffs/$n " /proc/mounts || mount -t functionfs "ptp$n" "/ffs/$n"

# The emulator writes the descriptors, then prints the body's USB identity.
out=/run/gadget$n.out
rm -f "$out"
"$emulator" "--functionfs=/ffs/$n" "--scenario=$body" "--fixtures=$fixtures" "$@" >"$out" 2>"/run/gadget$n.log" &
echo $! >"/run/gadget$n.pid"
tries=0
while [ "$(wc -l <"$out" 2>/dev/null || echo 0)" -lt 4 ]; do
  tries=$((tries + 1))
  if [ $tries -gt 300 ] || ! kill -0 "$(cat "/run/gadget$n.pid")" 2>/dev/null; then
    echo "frametick-usb-plug: the emulator did not start on /ffs/$n:" >&2
    cat "/run/gadget$n.log" >&2
    exit 1
  fi
  sleep 0.1
done
{ read -r vendor product; read -r manufacturer; read -r model; read -r serial; } <"$out"
echo "0x$vendor" >"$d/idVendor"
echo "0x$product" >"$d/idProduct"
echo "$manufacturer" >"$d/strings/0x409/manufacturer"
echo "$model" >"$d/strings/0x409/product"
echo "$serial" >"$d/strings/0x409/serialnumber"
echo "PTP" >"$d/configs/c.1/strings/0x409/configuration"
[ -e "$d/configs/c.1/ffs.ptp$n" ] || ln -s "$d/functions/ffs.ptp$n" "$d/configs/c.1/"
echo "dummy_udc.$n" >"$d/UDC"

# Enumerated: the device of bus N+1's root port is there.
bus=$((n + 1))
tries=0
until [ -e "/sys/bus/usb/devices/$bus-1/idVendor" ]; do
  tries=$((tries + 1))
  [ $tries -le 300 ] || { echo "frametick-usb-plug: gadget $n did not enumerate" >&2; exit 1; }
  sleep 0.1
done
