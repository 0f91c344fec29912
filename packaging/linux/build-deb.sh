#!/usr/bin/env bash
# Builds the Debian package with the compiler and linker flags Debian builds its own packages
# with (dpkg-buildflags, all hardening features on), and prints the path of the .deb.
# Usage: build-deb.sh [BUILD_DIR]   (default: build/package)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build/package}"

command -v dpkg-buildflags >/dev/null ||
  { echo "build-deb: dpkg-buildflags not found: apt-get install dpkg-dev" >&2; exit 2; }
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake takes CFLAGS, CXXFLAGS and LDFLAGS from the environment when a build folder is first
# configured, but has no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with both.
CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
CFLAGS="$(dpkg-buildflags --get CFLAGS) $CPPFLAGS"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS

# Flags are read only by a fresh configuration, so a folder made with other flags starts over.
flags_file="$build/vonkel-buildflags.txt"
flags="$CXXFLAGS | $LDFLAGS"
if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$flags_file" 2>/dev/null)" != "$flags" ]; then
  rm -rf "$build"
fi
mkdir -p "$build"
# The package installs under /usr, so the menu reads its configuration from /etc.
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVONKEL_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
echo "$flags" >"$flags_file"
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; exit 1; }
deb="$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$build/cpack.log")"
[ -f "$deb" ] || { echo "build-deb: cpack made no .deb" >&2; exit 1; }
echo "$deb"
