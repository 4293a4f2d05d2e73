#!/bin/sh
# Makes the WPD tests' throwaway Wine prefix ($WINEPREFIX, made afresh), starts its
# persistent wineserver, and registers PortableDeviceDouble.dll there with regsvr32,
# after checking that the DLL refuses to register where it believes it is not under
# Wine and then leaves the registry alone.
#   register.sh WINE-RUN.SH win64|win32 PortableDeviceDouble.dll
# Exit 77 (a skip) where this machine runs no 32-bit Wine.
set -u
launcher=$1 arch=$2 dll=$3
loader=/usr/lib/wine/wine64
[ "$arch" = win32 ] && loader=/usr/lib/wine/wine
manager='HKCR\CLSID\{0AF10CEC-2ECD-4B92-9581-34F6AE0637F3}'
dll_win="Z:$(printf '%s' "$dll" | sed 's|/|\\|g')"

if [ "$arch" = win32 ] && ! "$launcher" --can-run-32; then
  "$launcher" --up win32  # prints the skip notice and exits 77
  exit 77
fi
"$launcher" --down
rm -rf "$WINEPREFIX"
WINEARCH=$arch "$launcher" --up "$arch" || { echo "register.sh: no Wine prefix at $WINEPREFIX" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
FRAMETICK_WPD_NOT_WINE=1 "$loader" regsvr32 /s "$dll_win" >"$out" 2>&1
if [ $? -eq 0 ]; then
  echo "register.sh: DllRegisterServer succeeded where it believed it was not under Wine" >&2; exit 1
fi
if ! grep -q "refused: this is not Wine" "$out"; then
  echo "register.sh: no refusal said outside Wine: $(cat "$out")" >&2; exit 1
fi
if "$loader" reg query "$manager" >/dev/null 2>&1; then
  echo "register.sh: the refused registration wrote $manager" >&2; exit 1
fi
echo "PASS outside Wine DllRegisterServer refuses and writes nothing"

"$loader" regsvr32 /s "$dll_win" >"$out" 2>&1 || { echo "register.sh: regsvr32 failed: $(cat "$out")" >&2; exit 1; }
"$loader" reg query "$manager\\InprocServer32" /v ThreadingModel >"$out" 2>&1
if ! grep -q "Both" "$out"; then
  echo "register.sh: the manager's class is not registered \"Both\": $(cat "$out")" >&2; exit 1
fi
echo "PASS PortableDeviceDouble.dll registered in $WINEPREFIX"
