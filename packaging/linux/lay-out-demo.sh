#!/usr/bin/env bash
# Lays out the demo package to be installed: the generated media, and at every activity and
# report program's path a relative link to the installed stand-in program, so the links hold
# wherever the installation is put.
# Usage: lay-out-demo.sh OUTDIR STANDIN_BINARY STANDIN_FROM_PACKAGE
#   STANDIN_FROM_PACKAGE: the installed stand-in's path relative to the installed package folder.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $(basename "$0") OUTDIR STANDIN_BINARY STANDIN_FROM_PACKAGE" >&2
  exit 2
fi
out="$1"
standin="$2"
standin_from_package="$3"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

"$repo/tools/demo-package/make-demo-package.sh" "$out" >/dev/null
"$repo/tools/standin/install-standins.sh" "$out" "$standin" --symlink >/dev/null

# install-standins.sh links to the build tree's stand-in by the path it works out as below; each
# link is bent to the installed one, climbing out of the program's own subfolder first.
standin="$(cd "$(dirname "$standin")" && pwd)/$(basename "$standin")"
count=0
while IFS= read -r -d '' link; do
  [ "$(readlink "$link")" = "$standin" ] || continue
  relative="${link#"$out"/}"
  up=""
  while [[ "$relative" == */* ]]; do
    up="../$up"
    relative="${relative#*/}"
  done
  ln -sfn "$up$standin_from_package" "$link"
  count=$((count + 1))
done < <(find "$out" -type l -print0)

if [ "$count" -eq 0 ]; then
  echo "lay-out-demo: no stand-in links made in $out" >&2
  exit 1
fi
echo "lay-out-demo: demo package with $count stand-in links in $out"
