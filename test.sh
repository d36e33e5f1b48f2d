#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
# The catalogue tests' tools, pinned by the lock file beside them: axe-core for the browser test's
# accessibility check, eslint for the lint run of the page script.
(cd tests/catalogue && npm ci --no-audit --no-fund)
scripts/build.sh
cd build
status=0
ctest --output-on-failure -j"$(nproc)" || status=$?
# A test that skips itself says why in its output, which ctest prints only with -V: show the reasons here.
grep -h "^SKIP: " Testing/Temporary/LastTest.log 2>/dev/null | sort -u || true
[ "$status" -eq 0 ] || exit "$status"
cd ..
scripts/windows-test.sh
