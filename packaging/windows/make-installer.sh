#!/usr/bin/env bash
# Builds the Windows installer out/vonkel-setup.exe with NSIS: the same folder as the zip
# (tools/windows/make-zip.sh lays it out), installed into Program Files for every user.
# Usage: make-installer.sh   (VONKEL_WINDOWS_BUILD=DIR builds in DIR instead of build/windows)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${VONKEL_WINDOWS_BUILD:-$root/build/windows}"
setup="$root/out/vonkel-setup.exe"

command -v makensis >/dev/null || { echo "make-installer: makensis not found: apt-get install nsis" >&2; exit 2; }

work="$(mktemp -d /tmp/vonkel-setup.XXXXXX)"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
VONKEL_WINDOWS_BUILD="$build" "$root/tools/windows/make-zip.sh" --stage "$stage" >/dev/null

# The uninstaller deletes exactly what was installed: files first, then folders deepest first.
list="$work/uninstall.nsh"
(
  cd "$stage"
  find . -type f | LC_ALL=C sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  find . -mindepth 1 -type d | awk -F/ '{ print NF "\t" $0 }' | LC_ALL=C sort -rn | cut -f2 |
    sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
) >"$list"

version="$(sed -n 's/^project(vonkel VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
mkdir -p "$(dirname "$setup")"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DICON="$build/packaging/windows/vonkel.ico" \
  -DUNINSTALL_LIST="$list" -DOUTFILE="$setup" -DSETTINGS="$root/packaging/vonkel.conf" \
  "$root/packaging/windows/installer.nsi"
echo "make-installer: $setup"
