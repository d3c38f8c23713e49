#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite headless (no display, no sound
# card needed): first the release build, then the AddressSanitizer + UBSan build.
# HARMOLIN_SKIP_ASAN=1 skips the sanitizer pass. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
jobs=$(nproc)

echo "== release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

if [[ "${HARMOLIN_SKIP_ASAN:-0}" != 1 ]]; then
  echo "== sanitizer build and tests"
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset asan -j "$jobs"
fi
