#!/usr/bin/env bash
# Builds the program and starts it. Without a display it says so and shows the headless command instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what it starts: the tests are built by ./test.sh.
cmake --build build -j"$(nproc)" --target orvista orvista-map
# Without a display the program itself says so and names the headless command.
exec build/bin/orvista
