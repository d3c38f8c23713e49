#!/usr/bin/env bash
# Builds and runs the splash and menu screenshot writer; the PNGs land in build/release/screenshots/menu/.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release >/dev/null
cmake --build --preset release --target screenshots_menu_run
