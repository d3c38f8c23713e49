#!/usr/bin/env bash
# Installs what is needed, builds, and launches Harmolin. Extra arguments go to the app
# (e.g. --windowed, --documents DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/src/app/harmolin "$@"
