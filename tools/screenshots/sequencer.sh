#!/usr/bin/env bash
# Screenshots of the Sequencer (stopped, armed, recording, playing, and each overlay) for the
# three instruments, in English and Italian, on three drawing areas; the PNGs land in
# build/release/screenshots/sequencer/<instrument>-<language>-<size>/.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release >/dev/null
cmake --build --preset release --target harmolin harmolin_assets >/dev/null
out=build/release/screenshots/sequencer
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for instrument in "Gold Vibe Sequencer" "Silver Vibe Sequencer" "Marimba Sequencer"; do
  for language in en it; do
    for size in 1200x800 1423x800 1200x900; do
      tag="$(echo "${instrument%% Sequencer}" | tr ' A-Z' '_a-z')-$language-$size"
      mkdir -p "$out/$tag"
      major=Major
      [[ $language == it ]] && major=Maggiore
      sed "s/INSTRUMENT/$instrument/; s/MAJOR/$major/" tools/scripts/sequencer_shots.txt > "$work/shots.txt"
      rm -rf "$work/docs"
      (cd "$out/$tag" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        "$OLDPWD/build/release/src/app/harmolin" --headless --scene menu --size "$size" \
        --language "$language" --documents "$work/docs" --script "$work/shots.txt")
      echo "$out/$tag"
    done
  done
done
