#!/usr/bin/env bash
# Builds the core and orvista-map for 64-bit Windows with mingw-w64 into build-windows/ and runs their tests
# under Wine. Run by ./test.sh after the Linux tests; by hand: scripts/windows-test.sh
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

build=build-windows
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DORVISTA_BUILD_UI=OFF >/dev/null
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
# A case that cannot hold on Windows or under Wine skips itself with a reason beginning "Windows:"; ctest
# shows those only with -V, so list them here with how many cases give each.
grep -h -A1 ": Skipped$" Testing/Temporary/LastTest.log 2>/dev/null | grep "^Windows: " | sort | uniq -c || true
echo "Windows: built in $((built - start)) s, tested under Wine in $((end - built)) s"
