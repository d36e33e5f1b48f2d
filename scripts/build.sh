#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug information), warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVISTA_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
