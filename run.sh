#!/usr/bin/env bash
# Builds the program and starts it. Without a display it says so and shows the headless command instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
# Without a display the program itself says so and names the headless command.
exec build/bin/orvista
