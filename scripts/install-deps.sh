#!/usr/bin/env bash
# Installs the Debian packages Pelorus needs to build and test, when any is missing.
# Works as root or through sudo; runs apt-get update once, only when something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build pkg-config g++
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho
  libpng-dev zlib1g-dev libogg-dev libvorbis-dev
  libavformat-dev libavcodec-dev libswscale-dev libpixman-1-dev
  libgtk-3-dev
  libgtest-dev libgmock-dev libbenchmark-dev python3
  clang libclang-rt-14-dev clang-format clang-tidy git
  ffmpeg vorbis-tools espeak-ng xvfb xauth xdotool x11-utils xdg-user-dirs xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
