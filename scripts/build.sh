#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug information), warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests are asked for by name: a build made by ./run.sh left them out.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVISTA_WERROR=ON -DORVISTA_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
