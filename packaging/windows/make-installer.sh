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

# The programs, guides and licences are the installer's own and always replaced; everything
# else is the demo package, which the school may have replaced with its own files.
own_files=(vonkel.exe vonkel-register.exe LEESMY.txt README.txt LICENSE.txt NOTICES.txt)
for file in "${own_files[@]}"; do
  [ -f "$stage/$file" ] || { echo "make-installer: the stage has no $file" >&2; exit 1; }
done
windows_path() { sed 's|^\./||; s|/|\\|g'; }

# Installing: the own files, then each demo file through the DEMO_FILE macro, which writes it
# only where no file is, or where the file is one this installer wrote and nobody changed.
{
  for file in "${own_files[@]}"; do
    echo "  File \"/oname=\$INSTDIR\\$file\" \"$stage/$file\""
  done
} >"$work/own-install.nsh"
# shellcheck disable=SC2016  # $INSTDIR is NSIS's, not the shell's
{
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort | windows_path) |
    sed 's|.*|  CreateDirectory "$INSTDIR\\&"|'
  number=0
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while IFS= read -r file; do
    name="$(windows_path <<<"$file")"
    case " ${own_files[*]} " in *" $name "*) continue ;; esac
    number=$((number + 1))
    echo "  !insertmacro DEMO_FILE \"$name\" \"$stage/${file#./}\" $number"
  done
} >"$work/demo-install.nsh"
# Uninstalling: the own files, then the folders deepest first (RMDir leaves any that still hold
# the school's files); the demo files go by the record before that.
# shellcheck disable=SC2016  # $INSTDIR is NSIS's, not the shell's
{
  for file in "${own_files[@]}"; do echo "  Delete \"\$INSTDIR\\$file\""; done
  (cd "$stage" && find . -mindepth 1 -type d | awk -F/ '{ print NF "\t" $0 }' | LC_ALL=C sort -rn |
    cut -f2 | windows_path) | sed 's|.*|  RMDir "$INSTDIR\\&"|'
} >"$work/uninstall.nsh"

version="$(sed -n 's/^project(vonkel VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
mkdir -p "$(dirname "$setup")"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DICON="$build/packaging/windows/vonkel.ico" \
  -DOWN_INSTALL="$work/own-install.nsh" -DDEMO_INSTALL="$work/demo-install.nsh" \
  -DUNINSTALL_LIST="$work/uninstall.nsh" -DOUTFILE="$setup" -DSETTINGS="$root/packaging/vonkel.conf" \
  "$root/packaging/windows/installer.nsi"
echo "make-installer: $setup"
