#!/usr/bin/env bash
# Builds and runs the Coach screenshot writer; the PNGs land in build/release/screenshots/coach/.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release >/dev/null
cmake --build --preset release --target screenshots_coach_run
