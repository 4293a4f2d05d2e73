#!/usr/bin/env bash
# Checks what a Windows build's programs carry, from their headers alone:
#   check-headers.sh OBJDUMP PE32|PE32+ imports EXE GUI|CUI   no DLL but Windows' own (not
#                                                            EDSDK.DLL, loaded when Connect
#                                                            needs it), the right subsystem
#   check-headers.sh OBJDUMP PE32|PE32+ resources EXE         style, icon, version record,
#                                                            manifest
#   check-headers.sh OBJDUMP PE32|PE32+ no-style EXE          no style resource
# Prints "PASS name" / "FAIL name"; exits non-zero on a failure.
set -uo pipefail
objdump=$1 magic=$2 what=$3 exe=$4 subsystem=${5:-}
windows_dlls=" kernel32.dll user32.dll gdi32.dll comctl32.dll shell32.dll advapi32.dll msvcrt.dll psapi.dll ws2_32.dll secur32.dll ole32.dll oleaut32.dll uxtheme.dll shlwapi.dll version.dll comdlg32.dll "
name="$(basename "$exe") ($magic)"

failed=0
check() {  # condition-status, text
  if [ "$1" -eq 0 ]; then echo "PASS $2"; else echo "FAIL $2"; failed=$((failed + 1)); fi
}

headers=$("$objdump" -p "$exe") || { echo "FAIL $name: $objdump cannot read it"; exit 1; }

case "$what" in
  imports)
    # Windows would refuse to start a program that imports EDSDK.DLL without it.
    ! grep -qi 'DLL Name: EDSDK.DLL' <<<"$headers"
    check $? "$name does not import EDSDK.DLL: it starts without it"
    ! grep -qiE 'DLL Name: (libstdc|libgcc|libwinpthread)' <<<"$headers"
    check $? "$name carries its runtime"
    # Nothing needs to lie beside the program: every DLL it imports comes with Windows
    # (the photo reader's libexiv2 and zlib are linked in).
    dlls=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers" | sort -u | xargs)
    foreign=
    for dll in $dlls; do [[ "$windows_dlls" == *" $dll "* ]] || foreign="$foreign $dll"; done
    [ -n "$dlls" ] && [ -z "$foreign" ]
    check $? "$name needs no DLL beside it: $dlls${foreign:+ (not from Windows:$foreign)}"
    grep -q "Magic.*($magic)\$" <<<"$headers" &&
      [ "$(awk '$1 == "Subsystem" {print $3, $4}' <<<"$headers")" = "(Windows $subsystem)" ]
    check $? "$name is a $magic Windows $subsystem program"
    ;;
  resources)
    for resource in VCLSTYLE AURIC MAINICON; do
      grep -q "name: .*: $resource," <<<"$headers"
      check $? "$name resource $resource"
    done
    # The fixed part of the version record: signature 0xFEEF04BD, then the versions.
    versions=$(python3 - "$exe" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at >= 0:
    _, _, fms, fls, pms, pls = struct.unpack_from("<6I", data, at)
    print("%d.%d.%d.%d %d.%d.%d.%d" % (fms >> 16, fms & 0xFFFF, fls >> 16, fls & 0xFFFF,
                                       pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF))
PY
)
    [ "$versions" = "1.0.0.2 1.0.0.0" ]
    check $? "$name file version 1.0.0.2, product version 1.0.0.0 (got '$versions')"
    texts=$(strings -el "$exe")
    for entry in "Frametick for Canon EOS DSLR" "Educational Purpose"; do
      grep -qx "$entry" <<<"$texts"
      check $? "$name version record: $entry"
    done
    manifest=$(strings -a "$exe" | tr -s ' ')
    grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$manifest"
    check $? "$name manifest: common controls 6.0.0.0"
    grep -q 'level="asInvoker" uiAccess="false"' <<<"$manifest"
    check $? "$name manifest: asInvoker without UI access"
    ;;
  no-style)
    ! grep -q VCLSTYLE <<<"$headers"
    check $? "$name built without the style carries no VCLSTYLE resource"
    ;;
  *)
    echo "FAIL unknown check '$what'"; exit 2 ;;
esac
[ "$failed" -eq 0 ]
