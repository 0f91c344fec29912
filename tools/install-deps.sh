#!/usr/bin/env bash
# Installs the Debian packages that are missing for one purpose; uses sudo when not run as root.
# Usage: install-deps.sh [demo|all|bench]
#   demo  what building the menu and running its demo needs (tools/run-demo.sh)
#   all   that, and what the tests, the benchmarks, the Debian package's checks and the
#         Windows build need (the default; tools/run-tests.sh and CI)
#   bench that, and what building the benchmark's older reference commit needs
#         (bench/run-benchmarks.sh)
set -euo pipefail

purpose="${1:-all}"

# Building the menu, the stand-in and the register tool.
BUILD_PACKAGES=(
  g++ cmake make pkg-config
  libsdl2-dev libfluidsynth-dev libstb-dev libx11-dev libxrandr-dev libxcursor-dev libxrender-dev
  librsvg2-bin fonts-sil-andika fonts-liberation2 fontconfig libjpeg62-turbo-dev
)
# The demo package's media, the menu's SoundFont, and the virtual desktop the demo drives
# when there is no display.
DEMO_PACKAGES=(abcmidi sox espeak-ng imagemagick timgm6mb-soundfont
  xvfb xauth openbox tint2 xdotool x11-utils x11-xserver-utils x11-xkb-utils)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libxdamage-dev x11-apps
  xserver-xorg-core xserver-xorg-video-dummy desktop-file-utils dpkg-dev debhelper debootstrap
  lintian appstream man-db binutils
  # The second compiler, whose warnings are errors too, and the layout check of the C++ files.
  clang clang-format
  # MIDI tracks from another game: the music device is tried on files nobody here wrote.
  planetblupi-music-midi
  # The kiosk session on a desktop with dbus-x11 (its own bus, Xsession as display managers
  # run it), and the register's CSV opened by a spreadsheet.
  dbus-daemon dbus-x11 procps x11-common libreoffice-calc-nogui
  # Wayland desktops with Xwayland, and the kiosk compositor with its screenshot tool.
  xwayland weston mutter kwin-wayland cage grim
  # A package share that stops answering: sshfs to an sshd of the test's own; namespaces,
  # mounts and the test's own accounts.
  sshfs openssh-server openssh-client iproute2 util-linux passwd fuse3
  # The register on a lab's file server: also Samba mounted through smbnetfs.
  samba smbnetfs bc)
# The Windows program: cross-compiled with MinGW-w64 (posix threads), tested under Wine, packed
# into a zip and an installer.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 libwine zip nsis)
# The benchmark's reference commit played its sound through SDL2_mixer, which the menu no
# longer uses.
BENCH_PACKAGES=(libsdl2-mixer-dev)

case "$purpose" in
  demo) wanted=("${BUILD_PACKAGES[@]}" "${DEMO_PACKAGES[@]}") ;;
  all) wanted=("${BUILD_PACKAGES[@]}" "${DEMO_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    "${WINDOWS_PACKAGES[@]}") ;;
  bench) wanted=("${BUILD_PACKAGES[@]}" "${DEMO_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    "${WINDOWS_PACKAGES[@]}" "${BENCH_PACKAGES[@]}") ;;
  *) echo "usage: $(basename "$0") [demo|all|bench]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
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
