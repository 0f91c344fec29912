#!/usr/bin/env bash
# Installs with `cmake --install` into a temporary DESTDIR and checks the layout: programs,
# desktop entry, icons, demo package with working stand-in links, the register folder's mode,
# and that the installed tree still works after being moved elsewhere.
# Usage: cmake-install.sh [BUILD_DIR]   (default: build/install-test/release, configured here)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build/install-test/release}"
prefix=/usr/local

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

command -v desktop-file-validate >/dev/null ||
  { echo "desktop-file-validate not found: apt-get install desktop-file-utils" >&2; exit 2; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVONKEL_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" \
  --target vonkel vonkel-register vonkel-standin vonkel_icons vonkel_demo_package >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
destdir="$work/root"
DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }
root="$destdir$prefix"

# Programs.
for program in vonkel vonkel-register; do
  if [ ! -x "$root/bin/$program" ] || ! head -c 4 "$root/bin/$program" | grep -q ELF; then
    fail "bin/$program is missing or not a program"
  fi
done
[ -x "$root/bin/vonkel-start" ] || fail "bin/vonkel-start is missing or not executable"
"$root/bin/vonkel-register" --help >/dev/null 2>&1 ||
  fail "the installed vonkel-register does not run"

# Desktop entry.
desktop="$root/share/applications/vonkel.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects vonkel.desktop"
  grep -qx 'Name=Vonkel Gr 0-1' "$desktop" || fail "the desktop entry's Name is wrong"
  grep -qx 'Categories=Education;KidsGame;' "$desktop" || fail "the desktop entry's Categories"
  exec_command="$(sed -n 's/^Exec=//p' "$desktop")"
  [ -x "$root/bin/${exec_command%% *}" ] || fail "Exec=$exec_command is not an installed program"
  icon="$(sed -n 's/^Icon=//p' "$desktop")"
else
  fail "share/applications/vonkel.desktop is missing"
  icon=vonkel
fi

# Icons: each PNG has the size of its folder (width and height are bytes 16-23 of a PNG).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
for size in 16 22 24 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  if [ ! -f "$png" ]; then fail "icon ${size}x${size} is missing"; continue; fi
  [ "$(png_size "$png")" = "${size}x${size}" ] ||
    fail "icon ${size}x${size} measures $(png_size "$png")"
done
[ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the scalable icon is missing"

# Demo package: media, and stand-in links that resolve inside the installation.
demo="$root/share/vonkel/demo"
for file in Music/vonkel.mid fxsounds/door.wav Sounds-afr/m1.wav Sounds-eng/m2.wav add_A.jpg \
  addback_E.jpg displaysettings.txt; do
  [ -s "$demo/$file" ] || fail "demo package lacks $file"
done
standin="$root/libexec/vonkel/vonkel-standin"
[ -x "$standin" ] || fail "libexec/vonkel/vonkel-standin is missing"
check_links() {
  local package="$1" expected="$2" links=0 link
  while IFS= read -r -d '' link; do
    links=$((links + 1))
    [ "$(readlink -f "$link")" = "$(readlink -f "$expected")" ] ||
      fail "${link#"$package"/} leads to $(readlink -f "$link"), not the stand-in"
    [[ "$(readlink "$link")" != /* ]] || fail "${link#"$package"/} is an absolute link"
  done < <(find "$package" -type l -print0)
  [ "$links" -ge 13 ] || fail "$links stand-in links in the demo package, expected 13 or more"
}
check_links "$demo" "$standin"
for program in denke/letterassos.exe thinking/letterassoc.exe report/report.exe; do
  [ -x "$demo/$program" ] || fail "demo package lacks $program"
done

# The register folder: outside the prefix, under DESTDIR, sticky and writable for all.
mode="$(stat -c %a "$destdir/var/lib/vonkel" 2>/dev/null || echo none)"
[ "$mode" = 1777 ] || fail "var/lib/vonkel has mode $mode, expected 1777"

# Nothing else outside the prefix.
allowed="$prefix(/.*)?|/var|/var/lib|/var/lib/vonkel"
parent="$prefix"
while parent="${parent%/*}" && [ -n "$parent" ]; do allowed="$allowed|$parent"; done
outside="$(cd "$destdir" && find . -mindepth 1 | sed 's|^\.||' |
  { grep -vxE "$allowed" || true; })"
[ -z "$outside" ] || fail "installed outside $prefix: $outside"

# Moved elsewhere as a whole, the launcher still finds the demo package beside it, and the
# stand-in links still resolve. A stand-in for the menu prints where it was started.
moved="$work/moved/somewhere"
mkdir -p "$moved"
cp -a "$root/." "$moved/"
printf '#!/bin/sh\npwd -P\n' >"$moved/bin/vonkel"
started_in="$("$moved/bin/vonkel-start" || true)"
[ "$started_in" = "$(cd "$moved/share/vonkel/demo" && pwd -P)" ] ||
  fail "the moved launcher started the menu in '$started_in'"
started_in="$("$moved/bin/vonkel-start" "$work" || true)"
[ "$started_in" = "$(cd "$work" && pwd -P)" ] ||
  fail "the launcher given a folder started the menu in '$started_in'"
check_links "$moved/share/vonkel/demo" "$moved/libexec/vonkel/vonkel-standin"

if [ "$failures" -ne 0 ]; then
  echo "cmake-install: $failures check(s) failed" >&2
  exit 1
fi
echo "cmake-install: layout under $prefix checked ($(find "$destdir" -type f | wc -l) files)"
