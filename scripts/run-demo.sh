#!/usr/bin/env bash
# Builds Pelorus and the bundled demo game, then plays the demo. Extra arguments go to `game`
# (for example --headless --frames 100). Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target game demo
# Without a window the demo plays through its input script, unless another one is given.
args=("$@")
headless=0
for a in "$@"; do
  case "$a" in
    --headless) headless=1 ;;
    --input) headless=2 ;;
  esac
done
[ "$headless" = 1 ] && args+=(--input "$PWD/demo/playthrough.txt")
# The demo plays from its install folder; its own registry store keeps an installed game out of it.
cd build/release/demo/install
XDG_CONFIG_HOME="$PWD/config" exec ../../frame/game "${args[@]}"
