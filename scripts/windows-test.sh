#!/usr/bin/env bash
# Builds the program for 64-bit Windows with mingw-w64 into build-windows/ (orvista.exe with its Qt, which
# scripts/windows-qt.sh builds once per machine, and orvista-map.exe) and runs the tests under Wine: the core's,
# the windows' Qt tests, the end-to-end roads under Xvfb, and the installer and the zip.
# Run by ./test.sh after the Linux tests; by hand: scripts/windows-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
scripts/deps.sh windows

# Wine takes its ANSI code page from the locale: a Russian one gives Windows-1251, the code page of the
# program's users, so that a narrow call that slipped in would show up in the tests as a broken name.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi

# Qt for Windows: built once per machine and cached; a second run costs nothing.
qt=$(scripts/windows-qt.sh)
# libarchive for Windows, static, for the catalogue's --archives: built once per machine and cached as Qt is.
libarchive=$(scripts/windows-libarchive.sh)
qt_ready=$(date +%s)

# Qt's toolchain file finds Qt for the target, takes moc, rcc and uic from the host and chain-loads ours. A
# build folder configured before with another toolchain file (or another Qt) starts again.
build=build-windows
toolchain="$qt/lib/cmake/Qt6/qt.toolchain.cmake"
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_TOOLCHAIN_FILE:[A-Z]*=$toolchain" "$build/CMakeCache.txt"; then
  echo "Windows: $build was configured with another toolchain; configuring it again"
  rm -rf "$build"
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake" \
  -DORVISTA_WINDOWS_LIBARCHIVE="$libarchive" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
built=$(date +%s)

# One Wine prefix of the build's own, and one wineserver kept warm for all the tests (each test would
# otherwise start and stop its own). Its output goes nowhere, so that it holds no pipe of ours open.
# The server first: wineboot then uses it (a server that is already running makes "wineserver -p" fail).
export WINEPREFIX="$PWD/$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ru_RU.UTF-8
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
wineboot --init </dev/null >/dev/null 2>&1

cd "$build"
ctest --output-on-failure -j"$(nproc)"
end=$(date +%s)
# A case that cannot hold on Windows or under Wine skips itself with a reason beginning "Windows:" (GoogleTest
# and the roads print it on the line after "Skipped", Qt Test after "SKIP"); ctest shows those only with -V,
# so list them here with how many cases give each.
{
  grep -h -A1 ": Skipped$" Testing/Temporary/LastTest.log 2>/dev/null | grep "^Windows: " || true
  grep -h "^SKIP   : .* Windows: " Testing/Temporary/LastTest.log 2>/dev/null | sed 's/^.* \(Windows: \)/\1/' || true
} | sort | uniq -c
echo "Windows: Qt ready in $((qt_ready - start)) s, built in $((built - qt_ready)) s," \
  "tested under Wine in $((end - built)) s"
