#!/usr/bin/env bash
# Builds the program and starts it. Without a display it says so and shows the headless command instead.
set -euo pipefail
cd "$(dirname "$0")"
# Only what building and running need: the tests' tools come with ./test.sh.
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVISTA_BUILD_TESTS=OFF >/dev/null
# The programs and what installing them takes (the man pages), so that the README's `cmake --install`
# works after this alone; the tests are built by ./test.sh.
cmake --build build -j"$(nproc)" --target orvista_installable
# Without a display the program itself says so and names the headless command.
exec build/bin/orvista
