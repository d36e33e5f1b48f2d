#!/usr/bin/env bash
# Builds the program and starts it. Without a display it says so and shows the headless command instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the windowed program needs one (DISPLAY or WAYLAND_DISPLAY)."
  echo "The same catalogue without windows:  build/bin/orvista-map --help"
  exit 1
fi
exec build/bin/orvista
