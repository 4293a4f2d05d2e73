#!/usr/bin/env bash
# Builds libpq with TLS for the Windows builds, static, from Debian's source packages
# with Debian's patches applied: OpenSSL's libcrypto and libssl from `openssl`, then
# libpq (and the parts of PostgreSQL's src/port and src/common it needs) from
# `postgresql-15`. Once per architecture, shared by every build tree of it, in
# build/libpq-windows/ARCH/{include,lib} (never committed); cmake/PostgresqlWindows.cmake
# links it into frametick.exe and frametick-cli.exe.
#
#   scripts/build-libpq-windows.sh [x64] [i686]    (both when none is named)
#
# The architectures named build side by side, each with FRAMETICK_JOBS parallel jobs
# (all the machine's cores by default). A second run waits for the first and then
# finds them built. Needs the deb-src entry that scripts/fetch-photo-fixtures.sh adds,
# dpkg-source, perl and Debian's mingw-w64. Prints each step's wall time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/libpq-windows
jobs=${FRAMETICK_JOBS:-$(nproc)}
archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(x64 i686)
for arch in "${archs[@]}"; do
  case "$arch" in x64 | i686) ;; *) echo "build-libpq-windows: no architecture '$arch' (x64 or i686)" >&2; exit 2 ;; esac
done

mkdir -p "$out"
# One build at a time: test.sh starts one early, and a build tree's configure may
# ask for the same architecture meanwhile.
exec 9>"$out/.lock"
flock 9

# --- the sources, once ------------------------------------------------------------
# dpkg-source applies Debian's patches (its security fixes among them).
fetch() {  # source package, folder
  local package=$1 dest=$out/source/$2 work
  [ -f "$dest/.debian-version" ] && return 0
  bash scripts/fetch-photo-fixtures.sh >/dev/null  # the deb-src entry
  work=$(mktemp -d "$out/download.XXXXXX")
  (cd "$work" && apt-get source --download-only "$package" >"$work/apt.log" 2>&1) || {
    cat "$work/apt.log" >&2; rm -rf "$work"
    echo "build-libpq-windows: apt-get source $package failed" >&2
    return 1
  }
  local dsc; dsc=$(ls "$work/${package}"_*.dsc | head -n 1)
  rm -rf "$dest" && mkdir -p "$out/source"
  dpkg-source --no-check -x "$dsc" "$dest" >/dev/null
  # Debian's pic.patch makes OpenSSL's 32-bit x86 assembler position-independent
  # the ELF way (through a GOT), which a Windows (COFF) object cannot hold; it
  # touches nothing else, and nothing of the x86-64 code.
  if [ "$package" = openssl ]; then
    patch -R -p1 -d "$dest" <"$dest/debian/patches/pic.patch" >/dev/null
  fi
  basename "$dsc" .dsc | sed "s/^${package}_//" >"$dest/.debian-version"
  rm -rf "$work"
}

# --- one architecture -------------------------------------------------------------
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }

build_arch() {
  local arch=$1 triple openssl_target
  if [ "$arch" = x64 ]; then triple=x86_64-w64-mingw32 openssl_target=mingw64; else triple=i686-w64-mingw32 openssl_target=mingw; fi
  local work=$out/work-$arch prefix=$out/$arch.new
  rm -rf "$work" "$prefix" && mkdir -p "$work/openssl" "$work/postgresql" "$prefix/lib" "$prefix/include" "$prefix/licences"
  # The posix-threads compilers, as cmake/mingw.cmake uses: one runtime for the programs.
  local cc=$triple-gcc-posix
  # Each function in its own section, so that the programs keep only what they call;
  # source paths (in assertions' messages) named from the source folder, not this machine.
  local cflags="-ffunction-sections -fdata-sections -ffile-prefix-map=$out/source/="

  # OpenSSL: libcrypto and libssl alone, no apps, tests or manuals. TLS 1.2 and 1.3
  # and certificate checks stay; what libpq never asks for goes. No engines, no
  # modules and no DSO support: nothing is ever loaded from a DLL. Its configuration
  # file, which libpq asks OpenSSL to read, is looked for only in a folder only
  # administrators may write, OpenSSL's own choice on Windows (a folder named after
  # the build's prefix would be on whatever drive is current, where any user may make
  # it). Configure takes no drive letter, so make is given the folders.
  local ssldir="C:/Program Files/Common Files/SSL"
  local dirs=("OPENSSLDIR=$ssldir" "ENGINESDIR=$ssldir/engines-3" "MODULESDIR=$ssldir/ossl-modules")
  local start; start=$(now)
  (cd "$work/openssl" && perl "$out/source/openssl/Configure" "$openssl_target" \
     --cross-compile-prefix="$triple-" CC=gcc-posix --prefix="$prefix" --libdir=lib \
     no-shared no-tests no-engine no-dso no-module no-legacy no-async no-comp no-ct no-dtls no-srp no-srtp \
     no-sctp no-ssl3 no-idea no-seed no-whirlpool no-mdc2 no-md4 no-rc2 no-rc4 no-camellia no-aria \
     no-sm2 no-sm3 no-sm4 no-cast no-bf no-cms no-ts no-ocsp no-cmp no-psk no-nextprotoneg no-ssl-trace \
     no-siphash no-ocb no-rfc3779 no-scrypt no-gost no-blake2 no-siv no-ec2m no-uplink \
     $cflags >configure.log 2>&1 &&
   make -j"$jobs" "${dirs[@]}" build_libs >make.log 2>&1 && make "${dirs[@]}" install_dev >install.log 2>&1) || {
    tail -n 40 "$work/openssl/"*.log >&2; return 1; }
  rm -rf "$prefix/bin" "$prefix/lib/pkgconfig"
  echo "OpenSSL $arch: $(seconds "$start" "$(now)") s"

  # libpq, and of PostgreSQL's src/port and src/common what it needs: no readline,
  # ICU, GSSAPI or compression; SSPI (Windows' own) stays.
  start=$(now)
  local pg=$work/postgresql
  (cd "$pg" && "$out/source/postgresql/configure" --host="$triple" CC="$cc" \
     --with-ssl=openssl --without-readline --without-icu --without-gssapi --without-zlib \
     --without-lz4 --without-zstd --without-ldap --disable-nls \
     CFLAGS="-O2 $cflags" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
     LIBS="-lcrypt32 -lws2_32 -lgdi32 -ladvapi32 -luser32" >configure.log 2>&1) || {
    tail -n 40 "$pg/configure.log" "$pg/config.log" >&2; return 1; }
  local objs
  objs=$(make -s -C "$pg/src/interfaces/libpq" -f Makefile -f - frametick-objs <<<'frametick-objs: ; @echo $(OBJS)')
  # win32ver.o is the DLL's version resource: the programs have their own.
  objs=$(tr ' ' '\n' <<<"$objs" | grep -v '^win32ver\.o$' | xargs)
  (make -C "$pg/src/include" -j"$jobs" >"$pg/make.log" 2>&1 &&
   make -C "$pg/src/common" -j"$jobs" libpgcommon_shlib.a >>"$pg/make.log" 2>&1 &&
   make -C "$pg/src/port" -j"$jobs" libpgport_shlib.a >>"$pg/make.log" 2>&1 &&
   # shellcheck disable=SC2086
   make -C "$pg/src/interfaces/libpq" -j"$jobs" $objs >>"$pg/make.log" 2>&1) || {
    tail -n 40 "$pg/make.log" >&2; return 1; }
  # libpq's own few pthread functions (a mutex over a critical section) would meet
  # winpthreads', which the C++ runtime uses with another mutex layout: libpq's are
  # renamed in its objects, where they are defined and where they are called.
  local symbols=$work/pthread-symbols
  "$triple-nm" -g --defined-only "$pg/src/interfaces/libpq/pthread-win32.o" |
    awk '$2 == "T" { name = $3; sub(/pthread_/, "frametick_pq_pthread_", name); print $3, name }' >"$symbols"
  [ -s "$symbols" ] || { echo "build-libpq-windows: no pthread functions found in libpq's pthread-win32.o" >&2; return 1; }
  mkdir -p "$work/libpq-objects"
  local obj
  for obj in $objs; do
    "$triple-objcopy" --redefine-syms="$symbols" "$pg/src/interfaces/libpq/$obj" "$work/libpq-objects/$obj"
  done
  (cd "$work/libpq-objects" && "$triple-ar" crs "$prefix/lib/libpq.a" $objs)
  cp "$pg/src/common/libpgcommon_shlib.a" "$prefix/lib/libpgcommon.a"
  cp "$pg/src/port/libpgport_shlib.a" "$prefix/lib/libpgport.a"
  cp "$out/source/postgresql/src/interfaces/libpq/libpq-fe.h" "$out/source/postgresql/src/include/postgres_ext.h" \
     "$pg/src/include/pg_config_ext.h" "$prefix/include/"
  # What the programs carry is named, with its licence, in the zip.
  cp "$out/source/openssl/LICENSE.txt" "$prefix/licences/OpenSSL-LICENSE.txt"
  cp "$out/source/postgresql/COPYRIGHT" "$prefix/licences/PostgreSQL-COPYRIGHT.txt"
  echo "libpq $arch: $(seconds "$start" "$(now)") s"

  {
    echo "postgresql-15 $(cat "$out/source/postgresql/.debian-version")"
    echo "openssl $(cat "$out/source/openssl/.debian-version")"
    echo "recipe $recipe"
  } >"$prefix/built-from"
  rm -rf "$out/$arch" && mv "$prefix" "$out/$arch"
  rm -rf "$work"
}

fetch openssl openssl
fetch postgresql-15 postgresql

# What a finished architecture was built from: a change to how it is built (the
# two functions above) or to either source package builds it again.
recipe=$( (declare -f fetch build_arch; cat "$out"/source/*/.debian-version) | sha256sum | cut -c1-16)
built() { [ -f "$out/$1/built-from" ] && grep -qx "recipe $recipe" "$out/$1/built-from"; }
todo=()
for arch in "${archs[@]}"; do built "$arch" || todo+=("$arch"); done

pids=()
for arch in "${todo[@]}"; do
  build_arch "$arch" >"$out/$arch.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    sed "s/^/build-libpq-windows: /" "$out/${todo[$i]}.log" >&2
  else
    cat "$out/${todo[$i]}.log" >&2
    echo "build-libpq-windows: building ${todo[$i]} failed" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] || exit 1
for arch in "${archs[@]}"; do echo "$out/$arch"; done
