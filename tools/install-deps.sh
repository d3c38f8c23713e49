#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Harmolin need.
# Does nothing when every package is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libsndfile1-dev libsoxr-dev libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-dseg
  xdg-utils
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  librtmidi-dev libjack-jackd2-dev jackd2
  ffmpeg libmpv-dev
  libfftw3-dev libaubio-dev
  python3 python3-mido
  fluidsynth fluid-soundfont-gm
  # the Debian package (cpack with dpkg-shlibdeps) and the checks of what it holds
  desktop-file-utils appstream lintian man-db dpkg-dev file
  libpugixml-dev musescore3 lilypond
)
# Only for the benchmarks: the mixer's side-by-side comparison, and a virtual X display for
# the benchmarks in a window, with the X libraries the start-up benchmark watches it through.
if [[ "${HARMOLIN_BENCH:-0}" == 1 ]]; then PACKAGES+=(libsdl2-mixer-dev xvfb xauth libx11-dev libxdamage-dev); fi
# Only for the fuzz targets (libFuzzer comes with clang).
if [[ "${HARMOLIN_FUZZ:-0}" == 1 ]]; then PACKAGES+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
