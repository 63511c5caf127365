#!/usr/bin/env bash
# Regenerates the sample cards from their descriptions: samples/cards/NAME.txt gives NAME.card
# (the fixture the simulated reader serves) and NAME.png (the card's photo as the decoder shows
# it). Uses the native build in BUILD_DIR (default build/native), configuring and building the
# cardfixture tool there first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/native}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$build" --target cardfixture >/dev/null
tool="$build/bin/cardfixture"

for description in "$root"/samples/cards/*.txt; do
  card="${description%.txt}.card"
  "$tool" "$description" "$card"
  "$tool" --export-photo "$card" "${description%.txt}.png"
done
