#!/usr/bin/env bash
# Builds the Windows program (preset "windows", a release build) and packs it with the demo
# package and a short guide for teachers into out/vonkel-windows.zip, ready to unpack on a
# school PC. Running it again gives the same zip unless vonkel.exe was linked anew.
#
# Usage: make-zip.sh [--stage DIR]   (VONKEL_WINDOWS_BUILD=DIR builds in DIR instead of
#   build/windows; --stage DIR lays out the folder's contents in DIR instead of zipping them,
#   for the installer)
set -euo pipefail
stage_only=""
if [ "${1:-}" = --stage ] && [ -n "${2:-}" ]; then
  stage_only="$2"
elif [ $# -ne 0 ]; then
  echo "usage: $(basename "$0") [--stage DIR]" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/../.." && pwd)"
here="$root/tools/windows"
build="${VONKEL_WINDOWS_BUILD:-$root/build/windows}"
zip_file="$root/out/vonkel-windows.zip"
folder="Vonkel Gr 0-1"

fail() {
  echo "make-zip: $*" >&2
  exit 1
}
strip_tool=x86_64-w64-mingw32-strip
for tool in cmake zip iconv "$strip_tool"; do
  command -v "$tool" >/dev/null || fail "'$tool' not found"
done

cd "$root"
cmake --preset windows -B "$build" >/dev/null
targets=(vonkel)
# The register tool goes along when this build has it (grep reads all, so the pipe never breaks).
if cmake --build "$build" --target help | grep '\bvonkel-register\b' >/dev/null; then targets+=(vonkel-register); fi
cmake --build "$build" -j2 --target "${targets[@]}"

work="$(mktemp -d /tmp/vonkel-zip.XXXXXX)"
trap 'rm -rf "$work"' EXIT
stage="$work/$folder"
mkdir -p "$stage"
"$root/tools/demo-package/make-demo-package.sh" "$stage" >/dev/null
# The stand-in at every activity and report path, so the demo has programs to start.
cmake --build "$build" -j2 --target vonkel-standin
"$root/tools/standin/install-standins.sh" "$stage" "$build/tools/standin/vonkel-standin.exe" >/dev/null
for target in "${targets[@]}"; do
  cp "$build/$target.exe" "$stage/"
done
# Text for Notepad: the ANSI code page and Windows line ends.
for guide in LEESMY.txt README.txt; do
  iconv -f UTF-8 -t CP1252 "$here/$guide" | sed 's/$/\r/' >"$stage/$guide"
done
# The licences travel with the programs: ours, and the notices of what is built into them.
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
cat "$root/packaging/copyright" "$root/packaging/windows/runtime-notices.txt" |
  iconv -f UTF-8 -t CP1252 | sed 's/$/\r/' >"$stage/NOTICES.txt"
# Shipped without their symbol tables, which only a debugger reads.
find "$stage" -iname '*.exe' -type f -exec "$strip_tool" --strip-all {} +
if [ -n "$stage_only" ]; then
  mkdir -p "$stage_only"
  cp -R "$stage/." "$stage_only/"
  echo "make-zip: laid out in $stage_only"
  exit 0
fi

# Fixed times and order, so that the same sources give the same bytes.
stamp="$(git -C "$root" log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || echo 202601010000.00)"
find "$stage" -exec touch -t "$stamp" {} +
mkdir -p "$(dirname "$zip_file")"
rm -f "$zip_file"
(cd "$work" && find "$folder" -print | LC_ALL=C sort | zip -q -X -D "$zip_file" -@)
echo "make-zip: $zip_file"
(cd "$work" && find "$folder" -type f | LC_ALL=C sort | sed 's/^/  /')
