#!/usr/bin/env bash
# Installs the Debian packages the menu needs to build, run its demo and run its tests.
# Only what is missing is installed; uses sudo when not run as root.
set -euo pipefail

BUILD_PACKAGES=(
  g++ cmake make pkg-config
  libsdl2-dev libsdl2-mixer-dev libstb-dev libx11-dev libxrandr-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin fonts-sil-andika fonts-liberation2 fontconfig
)
DEMO_PACKAGES=(abcmidi sox espeak-ng imagemagick timgm6mb-soundfont)
TEST_PACKAGES=(xvfb xauth openbox tint2 xdotool x11-utils x11-xserver-utils x11-apps
  xserver-xorg-core xserver-xorg-video-dummy desktop-file-utils dpkg-dev
  # MIDI tracks from another game: the music device is tried on files nobody here wrote.
  planetblupi-music-midi)
# The Windows program: cross-compiled with MinGW-w64 (posix threads), tested under Wine.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 libwine zip)

missing=()
for package in "${BUILD_PACKAGES[@]}" "${DEMO_PACKAGES[@]}" "${TEST_PACKAGES[@]}" \
  "${WINDOWS_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
run_as_root=()
if [ "$(id -u)" -ne 0 ]; then
  run_as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
