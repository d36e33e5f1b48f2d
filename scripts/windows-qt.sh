#!/usr/bin/env bash
# Builds the Qt that the Windows windows need (shared DLLs, Widgets and Test) from Debian's own qt6-base
# source with Debian's mingw-w64, once per machine, and prints the folder it is installed in.
#
# The build is kept in a cache folder outside the work tree (ORVISTA_QT_CACHE, default /var/cache/orvista,
# or ~/.cache/orvista for a user who may not write there), under a key made of the source version, the cross
# compiler's version and this script's own hash: a second run with the same three costs nothing. Everything
# but the folder's path goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

say() { echo "windows-qt: $*" >&2; }

# The host's moc, rcc and uic generate the code, so the source must be the very version of the host tools.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
if [ -z "$version" ]; then
  say "qt6-base-dev-tools is not installed (scripts/deps.sh installs it)"
  exit 1
fi
compiler=$(x86_64-w64-mingw32-g++-posix --version | head -1)
script_hash=$(sha256sum "$0" | cut -c1-16)
key=$(printf '%s\n%s\n%s\n' "$version" "$compiler" "$script_hash" | sha256sum | cut -c1-16)

cache=${ORVISTA_QT_CACHE:-}
if [ -z "$cache" ]; then
  cache=/var/cache/orvista
  if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvista
  fi
fi
prefix="$cache/qt6-windows-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

say "building Qt $version for Windows into $prefix"
say "(no build for source $version, compiler \"$compiler\" and script $script_hash in the cache yet;"
say " this happens once per machine and takes 13-27 minutes)"
start=$(date +%s)
mkdir -p "$cache"
work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Debian's source through an apt configuration of our own: the system's sources stay as they are.
mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/apt/sources.list.d"
: >"$work/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && grep -E '^deb ' "$f" | grep -Ev 'cloud.google|nodesource' | sed 's/^deb /deb-src /' \
    >>"$work/apt/sources.list" || true
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f" >"$work/apt/sources.list.d/$(basename "$f")"
done
cat >"$work/apt/apt.conf" <<EOF
Dir::Etc::sourcelist "$work/apt/sources.list";
Dir::Etc::sourceparts "$work/apt/sources.list.d";
Dir::State::Lists "$work/apt/lists";
Dir::Cache::archives "$work/apt/archives";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
EOF
export APT_CONFIG="$work/apt/apt.conf"
say "fetching the source of qt6-base $version"
apt-get -q -o APT::Sandbox::User=root update >&2
(cd "$work" && apt-get -q -o APT::Sandbox::User=root source "qt6-base=$version" >&2)
unset APT_CONFIG
src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
[ -n "$src" ] || { say "the source did not unpack"; exit 1; }

# Widgets and Test and what they stand on; nothing the program does not use. FreeType stays on because the
# offscreen platform plugin that the window tests run on draws text with it. Direct2D stays on (without it
# the DirectWrite font code is left out but still called), its 1.1 part off. The +dfsg source has no wintab.
say "configuring"
cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(gcc -print-multiarch)/cmake \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d1_1=OFF \
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_icu=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF \
  -DFEATURE_freetype=ON \
  >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log" >&2; exit 1; }

say "building (progress below)"
cmake --build "$work/build" -j"$(nproc)" 2>&1 | awk '/^\[[0-9]+\/[0-9]+\]/ { split(substr($1, 2), a, "/");
  p = int(100 * a[1] / a[2]); if (p >= shown + 5) { shown = p; printf "windows-qt: %d %%\n", p > "/dev/stderr" } }
  /error:|Error [0-9]|FAILED/ { print > "/dev/stderr" }'
[ "${PIPESTATUS[0]}" -eq 0 ] || { say "the build failed"; exit 1; }
rm -rf "$prefix"
cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -20 "$work/install.log" >&2; exit 1; }
# What the DLLs need at run time from the cross compiler, kept beside them.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  found=$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")
  [ -f "$found" ] || found=$(find /usr/lib/gcc/x86_64-w64-mingw32 /usr/x86_64-w64-mingw32/lib -name "$dll" | head -1)
  cp "$found" "$prefix/bin/"
done
printf 'source %s\ncompiler %s\nscript %s\n' "$version" "$compiler" "$script_hash" >"$prefix/.complete"
say "done in $(( $(date +%s) - start )) s, $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
