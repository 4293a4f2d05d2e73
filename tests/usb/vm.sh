#!/usr/bin/env bash
# Runs a command inside a virtual machine whose USB stack is Linux's own: Debian's
# kernel with dummy_hcd (a USB host controller and a device controller wired together),
# and one USB gadget per --body, the PTP emulator on FunctionFS playing that body.
#
#   tests/usb/vm.sh [--body BODY.json]... [--build DIR] [--timeout SECONDS] -- COMMAND ARGS...
#
# Prints COMMAND's standard output, copies its standard error to ours, and exits with
# its status (124: the machine did not finish in time; 125: it could not be started).
# COMMAND runs as root in / with the bodies plugged in order on buses 1, 2, ...; the
# native build's programs are at their paths in the build tree, with what they load.
# An argument that is an absolute path to a file brings that file in at its path;
# FRAMETICK_USB_VM_FILES (colon-separated) names more. FRAMETICK_USB_VM_CONSOLE=FILE
# keeps the machine's console (the kernel's messages, the emulators' errors) there;
# FRAMETICK_USB_VM_KEEP=1 keeps the machine's files under build/usb-vm/run.*.
#
# Debian's kernel package and busybox-static are fetched with apt-get download and kept
# under build/usb-vm of the checkout; nothing is installed on this machine.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${FRAMETICK_USB_BUILD:-$root/build/native}
cache=$root/build/usb-vm
timeout_s=${FRAMETICK_USB_VM_TIMEOUT:-900}
bodies=()
fixtures=${FRAMETICK_PHOTO_FIXTURES:-$root/build/exiv2-source/test/data}

die() { echo "vm.sh: $*" >&2; exit 125; }

while [ $# -gt 0 ]; do
  case $1 in
    --body) [ $# -ge 2 ] || die "--body needs a file"; bodies+=("$2"); shift 2 ;;
    --body=*) bodies+=("${1#--body=}"); shift ;;
    --build) build=$2; shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --) shift; break ;;
    *) die "unknown option '$1' (usage: vm.sh [--body FILE]... -- COMMAND ARGS...)" ;;
  esac
done
[ $# -gt 0 ] || die "no command (usage: vm.sh [--body FILE]... -- COMMAND ARGS...)"
for b in "${bodies[@]}"; do [ -r "$b" ] || die "cannot read the body file $b"; done
# dummy_hcd makes at most this many controller pairs.
[ ${#bodies[@]} -le 8 ] || die "at most 8 bodies"

# --- The kernel and busybox, fetched once ---------------------------------------
fetch() {
  mkdir -p "$cache"
  local stamp=$cache/fetched
  [ -f "$stamp" ] && return
  # Two machines started at once fetch once.
  exec 9>"$cache/fetch.lock"
  flock 9
  [ -f "$stamp" ] && return
  local kernel
  kernel=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/{print $2; exit}')
  if [ -z "$kernel" ] && [ "$(id -u)" = 0 ]; then
    apt-get update -q >/dev/null 2>&1 || true
    kernel=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/{print $2; exit}')
  fi
  [ -n "$kernel" ] || die "apt-cache names no kernel package for linux-image-amd64 (run apt-get update)"
  rm -rf "$cache/debs" "$cache/kernel" "$cache/busybox"
  mkdir -p "$cache/debs"
  (cd "$cache/debs" && apt-get download "$kernel" busybox-static >/dev/null 2>&1) ||
    die "apt-get download $kernel busybox-static failed"
  dpkg-deb -x "$cache"/debs/linux-image-*.deb "$cache/kernel"
  dpkg-deb -x "$cache"/debs/busybox-static_*.deb "$cache/busybox"
  rm -rf "$cache/debs"
  touch "$stamp"
}
fetch
vmlinuz=$(ls "$cache"/kernel/boot/vmlinuz-* | head -n 1)
moddir=$(ls -d "$cache"/kernel/lib/modules/* | head -n 1)

# --- The machine's files --------------------------------------------------------
run=$(mktemp -d "$cache/run.XXXXXX")
trap '[ -n "${FRAMETICK_USB_VM_KEEP:-}" ] || rm -rf "$run"' EXIT
fs=$run/root
mkdir -p "$fs"/{bin,dev,proc,sys,tmp,etc,modules,bodies,ffs,home/user}
chmod 1777 "$fs/tmp"
cp "$cache/busybox/bin/busybox" "$fs/bin/busybox"

# A module's dependencies from its .modinfo, loaded before it.
loaded=()
add_module() {
  local name=$1 file dep
  for dep in "${loaded[@]}"; do [ "$dep" = "$name" ] && return; done
  file=$(find "$moddir/kernel" -name "$name.ko" -o -name "${name//_/-}.ko" | head -n 1)
  [ -n "$file" ] || die "the kernel has no module $name"
  for dep in $(objcopy -O binary --only-section=.modinfo "$file" /dev/stdout | tr '\0' '\n' |
                 sed -n 's/^depends=//p' | tr ',' ' '); do
    add_module "$dep"
  done
  loaded+=("$name")
  cp "$file" "$fs/modules/"
  echo "$(basename "$file")" >>"$fs/modules/order"
}
for m in dummy_hcd libcomposite usb_f_fs; do add_module "$m"; done

# A file at its own path, and for a program or library, what it loads.
copied=$run/copied
: >"$copied"
add_file() {
  local f=$1
  grep -qxF "$f" "$copied" && return
  echo "$f" >>"$copied"
  mkdir -p "$fs$(dirname "$f")"
  cp -L "$f" "$fs$f"
  if file -L "$f" | grep -q 'ELF.*dynamic'; then
    # Without their debugging sections the programs fit the machine's memory twice
    # over (the initramfs and the files unpacked from it).
    strip --strip-debug "$fs$f" 2>/dev/null || true
    local lib
    for lib in $(ldd "$f" 2>/dev/null | grep -oE '/[^ ]+' ); do add_file "$lib"; done
  fi
}
program() { [ -x "$build/$1" ] || die "$build/$1 is not built (cmake --build --preset native)"; add_file "$build/$1"; }
program app/cli/frametick-cli
program tests/ptpip/frametick-eos-emulator
[ -x "$build/tests/usb/frametick-usb-claim" ] && add_file "$build/tests/usb/frametick-usb-claim"
# libgphoto2's port drivers and its ptp2 camera driver, where it looks for them, and
# Frametick's own ptp2 driver beside the build (its other camera drivers bring image
# codecs of a hundred MB along, and no body here needs them).
libdir=$(pkg-config --variable=libdir libgphoto2)
for f in "$(pkg-config --variable=driverdir libgphoto2)"/ptp2.so \
         "$libdir"/libgphoto2_port/*/*.so \
         $(find "$build/camlibs" -name '*.so' 2>/dev/null); do
  add_file "$f"
done
# The command itself, the files its arguments name by absolute path, and what else
# was asked for.
if command -v "$1" >/dev/null 2>&1 && [ -f "$(command -v "$1")" ]; then add_file "$(readlink -f "$(command -v "$1")")"; fi
for a in "${@:2}"; do
  case $a in /*) [ -f "$a" ] && add_file "$a" ;; esac
done
IFS=: read -r -a extra <<<"${FRAMETICK_USB_VM_FILES:-}"
for f in "${extra[@]}"; do [ -n "$f" ] && add_file "$(readlink -f "$f")"; done

# A window's programs draw on Qt's offscreen platform, its plugin where the machine's
# Qt is told to look (the libraries' own path may differ by the host's merged /usr).
qtplugins=""
if grep -q 'libQt6Gui' "$copied"; then
  qtplugins=$(dirname "$(grep -m1 'libQt6Gui' "$copied")")/qt6/plugins
  add_file "$qtplugins/platforms/libqoffscreen.so"
fi

# The bodies to plug in, the emulator's bodies and scenarios at their own paths (for
# the tests), and the photos any of them names, at the fixtures' path.
mkdir -p "$fs$fixtures"
add_fixtures() {
  local fx
  for fx in $(grep -ohE '"fixture" *: *"[^"]+"' "$@" | sed -E 's/.*"([^"]+)"$/\1/' | sort -u); do
    [ -r "$fixtures/$fx" ] || die "$fx, named by a body, is not in $fixtures"
    [ -e "$fs$fixtures/$fx" ] || cp "$fixtures/$fx" "$fs$fixtures/"
  done
}
i=0
for b in "${bodies[@]}"; do
  cp "$b" "$fs/bodies/$i.json"
  add_fixtures "$b"
  i=$((i + 1))
done
for dir in "$root/tests/ptpip/bodies" "$root/tests/ptpip/scenarios" "$root/tests/scenarios"; do
  mkdir -p "$fs$dir"
  cp "$dir"/*.json "$fs$dir/"
done
add_fixtures "$root"/tests/ptpip/bodies/*.json
cp "$here/plug.sh" "$fs/bin/frametick-usb-plug"
printf 'root:x:0:0::/:/bin/sh\nuser:x:1000:1000::/home/user:/bin/sh\n' >"$fs/etc/passwd"
printf 'root:x:0:\nuser:x:1000:\n' >"$fs/etc/group"
chown 1000:1000 "$fs/home/user"

# The command, quoted for the machine's shell.
quoted=""
for a in "$@"; do quoted+=" '${a//\'/\'\\\'\'}'"; done
cat >"$fs/init" <<EOF
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev
mkdir -p /dev/pts /run; mount -t tmpfs tmp /run
ip link set lo up
while read -r m; do
  case \$m in dummy_hcd.ko) insmod /modules/\$m num=$(( ${#bodies[@]} > 2 ? ${#bodies[@]} : 2 )) ;; *) insmod /modules/\$m ;; esac
done </modules/order
mount -t configfs none /sys/kernel/config
stty -F /dev/ttyS1 raw -echo; stty -F /dev/ttyS2 raw -echo
echo FRAMETICK-VM-BOOTED \$(cut -d' ' -f1 /proc/uptime)
export FRAMETICK_USB_EMULATOR=$build/tests/ptpip/frametick-eos-emulator
n=0
for b in /bodies/*.json; do
  [ -e "\$b" ] || break
  frametick-usb-plug "\$n" "\$b" "$fixtures" || { echo FRAMETICK-VM-STATUS=125; poweroff -f; }
  n=\$((n + 1))
done
export QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$qtplugins HOME=/tmp FRAMETICK_USB_BODIES=$i FRAMETICK_PHOTO_FIXTURES=$fixtures XDG_DATA_HOME=/tmp/data
cd /
$quoted >/dev/ttyS1 2>/dev/ttyS2 </dev/null
echo FRAMETICK-VM-STATUS=\$?
poweroff -f
EOF
chmod +x "$fs/init"
(cd "$fs" && find . | cpio -o -H newc --quiet) >"$run/initrd"

# --- The machine ----------------------------------------------------------------
# KVM hangs at boot on these machines: software emulation, always.
set +e
timeout "$timeout_s" qemu-system-x86_64 -accel tcg -smp 2 -m 512 -nodefaults -no-user-config -display none \
  -no-reboot -kernel "$vmlinuz" -initrd "$run/initrd" \
  -append "console=ttyS0 quiet panic=-1 rdinit=/init" \
  -serial "file:$run/console" -serial "file:$run/stdout" -serial "file:$run/stderr" </dev/null
qemu_status=$?
set -e
cat "$run/stdout"
cat "$run/stderr" >&2
if [ -n "${FRAMETICK_USB_VM_CONSOLE:-}" ]; then cp "$run/console" "$FRAMETICK_USB_VM_CONSOLE"; fi
status=$(sed -n 's/^FRAMETICK-VM-STATUS=\([0-9]*\).*/\1/p' "$run/console" | tail -n 1)
if [ -z "$status" ]; then
  if [ "$qemu_status" = 124 ]; then echo "vm.sh: the machine did not finish within $timeout_s s" >&2; exit 124; fi
  echo "vm.sh: the machine stopped without the command's status; its console:" >&2
  tail -n 30 "$run/console" >&2
  exit 125
fi
exit "$status"
