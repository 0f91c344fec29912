#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh Wine prefix: a silent install (/S) puts the
# programs into Program Files, the shortcuts on the all-users desktop and Start menu start
# vonkel.exe in its own folder, the uninstall entry is there, and the register folder under
# ALLUSERSPROFILE is made; a silent uninstall then removes all of it except the learner
# register. Also checks that vonkel.exe carries its icon, version information and manifest.
# Usage: windows-installer.sh [SETUP.exe]   (default: built with packaging/windows/make-installer.sh)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
setup="${1:-}"
title="Vonkel Gr 0-1"

for tool in wine wineserver perl x86_64-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null || { echo "windows-installer: $tool not found" >&2; exit 2; }
done
if [ -z "$setup" ]; then
  "$repo/packaging/windows/make-installer.sh"
  setup="$repo/out/vonkel-setup.exe"
fi

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$repo/tests/install/lib.sh"

work="$(mktemp -d)"
xvfb=""
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${DISPLAY:-}" ]; then start_xvfb; fi
wineboot -i >/dev/null 2>&1
wineserver -w

# The program's resources, read from the installed copy.
c="$WINEPREFIX/drive_c"
cp "$setup" "$c/setup.exe"
wine 'C:\setup.exe' /S >"$work/install.log" 2>&1 ||
  { fail "the silent install failed"; cat "$work/install.log" >&2; }
wineserver -w
folder="$c/Program Files/$title"
for file in vonkel.exe vonkel-register.exe uninstall.exe LICENSE.txt NOTICES.txt \
  Music/vonkel.mid fxsounds/door.wav Sounds-afr/m1.wav add_A.jpg displaysettings.txt; do
  [ -f "$folder/$file" ] || fail "not installed: Program Files/$title/$file"
done

exe="$folder/vonkel.exe"
if [ -f "$exe" ]; then
  headers="$(x86_64-w64-mingw32-objdump --all-headers "$exe")"
  grep -q '\.rsrc' <<<"$headers" || fail "vonkel.exe has no resources"
  grep -q 'debug' <<<"$(x86_64-w64-mingw32-objdump --section-headers "$exe")" &&
    fail "vonkel.exe still carries debugging sections"
  grep -q 'no symbols' <<<"$(x86_64-w64-mingw32-objdump --syms "$exe")" ||
    fail "vonkel.exe still has its symbol table"
  grep -q 'level="asInvoker"' "$exe" || fail "vonkel.exe has no manifest asking for asInvoker"
  grep -q '<dpiAware[^>]*>true</dpiAware>' "$exe" || fail "vonkel.exe's manifest is not DPI aware"
  # Version strings are UTF-16: the product name with a zero byte after each letter.
  product="$(printf 'ProductName' | sed 's/./&\\x00/g')"
  grep -qaP "$product" "$exe" || fail "vonkel.exe has no version information"
fi

# Both shortcuts start vonkel.exe with its own folder as the working folder.
want_target="C:\\Program Files\\$title\\vonkel.exe"
want_folder="C:\\Program Files\\$title"
for lnk in "$c/users/Public/Desktop/$title.lnk" \
  "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/$title/$title.lnk"; do
  if [ ! -f "$lnk" ]; then fail "no shortcut ${lnk#"$c"/}"; continue; fi
  fields="$(perl "$repo/tests/install/read-lnk.pl" "$lnk")"
  target="$(sed -n 's/^target=//p' <<<"$fields")"
  workdir="$(sed -n 's/^workdir=//p' <<<"$fields")"
  [ "${target,,}" = "${want_target,,}" ] || fail "${lnk#"$c"/} starts '$target'"
  [ "${workdir,,}" = "${want_folder,,}" ] || fail "${lnk#"$c"/} starts in '$workdir'"
done

key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$title"
quiet="$(wine reg query "$key" /v QuietUninstallString /reg:64 2>/dev/null | tr -d '\r' || true)"
grep -qF "\"C:\\Program Files\\$title\\uninstall.exe\" /S" <<<"$quiet" ||
  fail "no uninstall entry with a silent uninstall: $quiet"

# The configuration, where the menu reads it; a school's changes survive installing again.
settings="$c/ProgramData/Vonkel/vonkel.conf"
if [ -f "$settings" ]; then
  cmp -s "$settings" "$repo/packaging/vonkel.conf" || fail "ProgramData\Vonkel\vonkel.conf is not the shipped one"
else
  fail "not installed: ProgramData\Vonkel\vonkel.conf"
fi
mkdir -p "$(dirname "$settings")"
printf 'language = afrikaans\r\n' >"$settings"
wine 'C:\setup.exe' /S >"$work/reinstall.log" 2>&1 || fail "installing again failed"
wineserver -w
[ "$(cat "$settings")" = "$(printf 'language = afrikaans\r\n')" ] ||
  fail "installing again replaced the school's ProgramData\Vonkel\vonkel.conf"

# The register folder, where the menu keeps the learners: made by the installer.
documents="$c/ProgramData/documents"
[ -d "$documents" ] || fail "the register folder C:\\ProgramData\\documents was not made"
mkdir -p "$documents"
printf 'learners' >"$documents/gr01_students.dat"

wine "C:\\Program Files\\$title\\uninstall.exe" /S >"$work/uninstall.log" 2>&1 ||
  fail "the silent uninstall failed"
# The uninstaller runs on as a copy of itself; the Wine server ends when it has.
wineserver -w
[ ! -e "$folder" ] || fail "left after uninstalling: $(cd "$folder" && find . | head -5 | tr '\n' ' ')"
[ ! -e "$c/users/Public/Desktop/$title.lnk" ] || fail "the desktop shortcut is left"
[ ! -e "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/$title" ] ||
  fail "the Start-menu folder is left"
! wine reg query "$key" /reg:64 >/dev/null 2>&1 || fail "the uninstall entry is left"
[ "$(cat "$documents/gr01_students.dat" 2>/dev/null)" = learners ] ||
  fail "uninstalling touched the learner register"
[ "$(cat "$settings" 2>/dev/null)" = "$(printf 'language = afrikaans\r\n')" ] ||
  fail "uninstalling touched the school's ProgramData\Vonkel\vonkel.conf"

finish windows-installer \
  "$(basename "$setup") installs, makes its shortcuts and uninstalls under Wine"
