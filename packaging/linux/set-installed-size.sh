#!/usr/bin/env bash
# Sets a .deb's Installed-Size as dpkg-gencontrol counts it: each file and each link in whole
# KiB, rounded up, a file with several hard links once, anything else (a folder) as 1 KiB.
# The package is unpacked and packed again with dpkg-deb, which also checks the result.
# Usage: set-installed-size.sh PACKAGE.deb
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $(basename "$0") PACKAGE.deb" >&2
  exit 2
fi
deb="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

dpkg-deb --raw-extract "$deb" "$work/root"
size="$(cd "$work/root" && find . -mindepth 1 -path ./DEBIAN -prune -o -printf '%y %s %i %n\n' |
  awk '$1 == "f" || $1 == "l" {
         if ($4 > 1 && seen[$3]++) next
         total += int(($2 + 1023) / 1024)
         next
       }
       { total += 1 }
       END { print total + 0 }')"
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$work/root/DEBIAN/control"
dpkg-deb --root-owner-group --build "$work/root" "$work/package.deb" >/dev/null
mv "$work/package.deb" "$deb"
echo "set-installed-size: $(basename "$deb"): Installed-Size $size"
