#!/usr/bin/env bash
# Installs, with apt-get, whatever this machine lacks of what building and running the program need
# (./run.sh). With the argument "test": that and what the tests need as well (./test.sh). With the argument
# "windows": what the Windows build and its tests under Wine need instead.
set -euo pipefail
if [ "${1:-}" = windows ]; then
  # Qt for Windows is built from Debian's qt6-base source (scripts/windows-qt.sh) with the host's moc, rcc
  # and uic; the packages are made with NSIS; the windows are driven under Xvfb and openbox with xdotool.
  packages=(cmake ninja-build dpkg-dev googletest mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 locales
            qt6-base-dev qt6-base-dev-tools qt6-translations-l10n nsis python3 xvfb xauth openbox xdotool
            x11-utils fonts-dejavu-core)
else
  # The build, the program's windows (Qt's Russian texts, a font with Cyrillic glyphs) and its install.
  packages=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
            libarchive-dev             qt6-translations-l10n fonts-dejavu-core)
  if [ "${1:-}" = test ]; then
    # GoogleTest; the windows under Xvfb and openbox driven with xdotool; the packaging checks; the
    # catalogue page in Chromium and its script under node; git for the test of the README's own path.
    packages+=(libgtest-dev python3 xvfb xauth openbox xdotool x11-utils tree dpkg-dev file lintian
               desktop-file-utils appstream bash-completion groff-base chromium nodejs git
               libarchive-tools zip p7zip-full xorriso poppler-utils libreoffice-calc-nogui)
  fi
fi

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "This machine has no apt-get: install these packages (Debian names) with its own package manager," >&2
  echo "then run the build again:" >&2
  echo "  ${packages[*]}" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm installs the catalogue tests' own tools (tests/catalogue/package.json: axe-core, eslint); a node that brings its own npm
# needs no Debian one.
[ "${1:-}" != test ] || command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not installed: run this script as root, or install them." >&2
    exit 1
  fi
  sudo=(sudo)
fi

# Another apt-get or an unattended upgrade may hold the package manager's lock: wait for it (up to ten
# minutes) rather than fail.
apt_get() {
  local tries=0 log
  log=$(mktemp)
  until "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$log"; do
    if grep -q "Could not get lock\|Unable to acquire\|Unable to lock" "$log" && [ $tries -lt 60 ]; then
      tries=$((tries + 1))
      echo "Waiting for the package manager's lock..." >&2
      sleep 10
    else
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
  done
  cat "$log" >&2
  rm -f "$log"
}

echo "Installing: ${missing[*]}"
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
