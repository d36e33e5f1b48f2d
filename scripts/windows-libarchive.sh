#!/usr/bin/env bash
# Builds libarchive for Windows (a static library, with zlib and liblzma, static too) from Debian's own
# sources with Debian's mingw-w64, once per machine, and prints the folder it is installed in: give it to the
# Windows build as -DORVISTA_WINDOWS_LIBARCHIVE=FOLDER and orvista-map.exe reads archives (--archives).
#
# Kept as Qt is (scripts/windows-qt.sh): in ORVISTA_QT_CACHE (default /var/cache/orvista, or
# ~/.cache/orvista for a user who may not write there), under a key made of the three sources' versions, the
# cross compiler's version and this script's own hash. Everything but the folder's path goes to standard
# error.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

say() { echo "windows-libarchive: $*" >&2; }

packages=(libarchive zlib xz-utils)
versions=()
for p in "${packages[@]}"; do
  v=$(apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/ { print $2; exit }' || true)
  # Without deb-src lines the binary packages' versions name the same sources.
  [ -n "$v" ] || v=$(apt-cache policy "$(case $p in libarchive) echo libarchive13 ;; zlib) echo zlib1g ;;
    xz-utils) echo liblzma5 ;; esac)" | awk '/Candidate:/ { print $2 }')
  versions+=("$p=$v")
done
compiler=$(x86_64-w64-mingw32-gcc-posix --version | head -1)
script_hash=$(sha256sum "$0" | cut -c1-16)
key=$(printf '%s\n' "${versions[@]}" "$compiler" "$script_hash" | sha256sum | cut -c1-16)

cache=${ORVISTA_QT_CACHE:-}
if [ -z "$cache" ]; then
  cache=/var/cache/orvista
  if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvista
  fi
fi
prefix="$cache/libarchive-windows-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

say "building ${versions[*]} for Windows into $prefix (once per machine)"
start=$(date +%s)
mkdir -p "$cache"
work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Debian's sources through an apt configuration of our own: the system's sources stay as they are.
mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/apt/sources.list.d"
: >"$work/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && grep -E '^deb ' "$f" | grep -Ev 'cloud.google|nodesource' | sed 's/^deb /deb-src /' \
    >>"$work/apt/sources.list" || true
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f" >"$work/apt/sources.list.d/$(basename "$f")"
done
cat >"$work/apt/apt.conf" <<CONF
Dir::Etc::sourcelist "$work/apt/sources.list";
Dir::Etc::sourceparts "$work/apt/sources.list.d";
Dir::State::Lists "$work/apt/lists";
Dir::Cache::archives "$work/apt/archives";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
CONF
export APT_CONFIG="$work/apt/apt.conf"
apt-get -q -o APT::Sandbox::User=root update >&2
# The version asked for first; where a mirror lacks it (a point release moved between suites), any other
# version of the same source the lists name, newest first.
for v in "${versions[@]}"; do
  say "fetching the source of $v"
  name=${v%%=*}
  fetched=no
  for try in "$v" $(apt-cache showsrc "$name" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -rV | sed "s/^/$name=/"); do
    if (cd "$work" && apt-get -q -o APT::Sandbox::User=root source "$try" >&2); then
      fetched=yes
      break
    fi
  done
  [ $fetched = yes ] || { say "no source of $name could be fetched"; exit 1; }
done
unset APT_CONFIG
source_of() { find "$work" -maxdepth 1 -type d -name "$1-*" | head -1; }
jobs=$(nproc)
host=x86_64-w64-mingw32
stage="$work/prefix"
mkdir -p "$stage/include" "$stage/lib"

say "zlib"
zlib=$(source_of zlib)
# Its few sources compiled as they are: Debian's source has no Windows makefile.
(cd "$zlib" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do $host-gcc-posix -O2 -c "$c.c" -o "$work/zlib-$c.o" || exit 1; done &&
  $host-ar rcs "$stage/lib/libz.a" "$work"/zlib-*.o) >"$work/zlib.log" 2>&1 || { tail -20 "$work/zlib.log" >&2; exit 1; }
cp "$zlib/zlib.h" "$zlib/zconf.h" "$stage/include/"

say "liblzma"
xz=$(source_of xz-utils)
(cd "$xz" && [ -x configure ] || autoreconf -fi) >"$work/xz.log" 2>&1
(cd "$xz" && ./configure --host=$host CC=$host-gcc-posix --prefix="$stage" --enable-static --disable-shared \
  --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo --disable-lzma-links --disable-scripts \
  --disable-doc --disable-nls && make -j"$jobs" && make install) >>"$work/xz.log" 2>&1 ||
  { tail -30 "$work/xz.log" >&2; exit 1; }

say "libarchive"
archive=$(source_of libarchive)
cmake -S "$archive" -B "$work/archive" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_FIND_ROOT_PATH="$stage;/usr/$host" \
  -DZLIB_INCLUDE_DIR="$stage/include" -DZLIB_LIBRARY="$stage/lib/libz.a" \
  -DLIBLZMA_INCLUDE_DIR="$stage/include" -DLIBLZMA_LIBRARY="$stage/lib/liblzma.a" \
  -DENABLE_ZLIB=ON -DENABLE_LZMA=ON -DENABLE_BZip2=OFF -DENABLE_LZ4=OFF -DENABLE_ZSTD=OFF -DENABLE_LZO=OFF \
  -DENABLE_LIBB2=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF \
  -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF \
  -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF -DENABLE_WERROR=OFF \
  -DENABLE_INSTALL=ON >"$work/archive.log" 2>&1 || { tail -40 "$work/archive.log" >&2; exit 1; }
cmake --build "$work/archive" -j"$jobs" --target archive_static >>"$work/archive.log" 2>&1 ||
  { grep -E "error|Error" "$work/archive.log" | head -20 >&2; exit 1; }
cp "$work/archive/libarchive/libarchive_static.a" "$stage/lib/libarchive.a"
cp "$archive/libarchive/archive.h" "$archive/libarchive/archive_entry.h" "$stage/include/"

rm -rf "$prefix"
mkdir -p "$prefix"
cp -r "$stage/include" "$stage/lib" "$prefix/"
rm -f "$prefix"/lib/*.la "$prefix"/lib/*.dll.a
printf '%s\n' "${versions[@]}" "compiler $compiler" "script $script_hash" >"$prefix/.complete"
say "done in $(( $(date +%s) - start )) s, $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
