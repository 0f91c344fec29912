#!/usr/bin/env bash
# Puts the stand-in program in a package folder under the name of every activity program of
# both languages and of the report program, so the menu has something to start.
# Usage: install-standins.sh PACKAGE_DIR STANDIN_BINARY [--symlink]
#        install-standins.sh --list     (the programs' paths in a package folder, one a line)
set -euo pipefail

programs=(
  denke/letterassos.exe thinking/letterassoc.exe
  skrif/skrif.exe writing/writing.exe
  geheue/geheuespel.exe memory/memory.exe
  inkleurboek/inkleurboek.exe colouringbook/colourbook.exe
  wiskunde/wiskunde.exe math/math.exe
  lees/lees.exe reading/reading.exe
  report/report.exe
)
if [ $# -eq 1 ] && [ "$1" = --list ]; then
  printf '%s\n' "${programs[@]}"
  exit 0
fi

if [ $# -lt 2 ] || [ $# -gt 3 ] || { [ $# -eq 3 ] && [ "$3" != --symlink ]; }; then
  echo "usage: $0 PACKAGE_DIR STANDIN_BINARY [--symlink]" >&2
  exit 2
fi
package="$1"
binary="$2"
link="${3:-}"
if [ ! -d "$package" ]; then echo "$0: no folder $package" >&2; exit 1; fi
if [ ! -x "$binary" ]; then echo "$0: $binary is not an executable file" >&2; exit 1; fi
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"

for program in "${programs[@]}"; do
  target="$package/$program"
  mkdir -p "$(dirname "$target")"
  rm -f "$target"
  if [ "$link" = --symlink ]; then
    ln -s "$binary" "$target"
  else
    cp "$binary" "$target"
    chmod 755 "$target"
  fi
done
echo "${#programs[@]} stand-ins in $package"
