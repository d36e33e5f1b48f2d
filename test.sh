#!/usr/bin/env bash
# Builds everything and runs every test: the Linux build, then the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
scripts/windows-test.sh
