#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh Wine prefix: a silent install (/S) puts the
# programs into Program Files, the shortcuts on the all-users desktop and Start menu start
# vonkel.exe in its own folder, the uninstall entry is there, and the register folder under
# ALLUSERSPROFILE is made; a silent uninstall then removes all of it except the learner
# register. Also checks that vonkel.exe carries its manifest and every shipped program its
# icon and version information, and that the Start menu has the teacher's report. Then a
# school's own files at the demo package's paths (a program, a prompt, one replaced after the
# install) survive installing, installing again and uninstalling; only they are left.
# Usage: windows-installer.sh [SETUP.exe]   (default: built with packaging/windows/make-installer.sh)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
setup="${1:-}"
title="Vonkel Gr 0-1"

for tool in wine wineserver perl x86_64-w64-mingw32-objdump x86_64-w64-mingw32-windres; do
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

# Every program shipped, the stand-ins of the demo included, has an icon and version
# information naming the product.
while IFS= read -r -d '' program; do
  resources="$(x86_64-w64-mingw32-windres -i "$program" -O rc 2>&1 || true)"
  grep -q 'RT_GROUP_ICON' <<<"$resources" || fail "${program#"$folder"/} has no icon"
  grep -q 'VALUE "ProductName", "Vonkel Gr 0-1"' <<<"$resources" ||
    fail "${program#"$folder"/} has no version information"
done < <(find "$folder" -iname '*.exe' ! -iname uninstall.exe -print0)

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

# The teacher's report, in English and in Afrikaans: the register tool writes the page in that
# language, and the browser shows it.
while IFS='|' read -r entry language; do
  lnk="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/$title/$entry.lnk"
  if [ ! -f "$lnk" ]; then
    fail "no Start-menu entry '$entry'"
    continue
  fi
  fields="$(perl "$repo/tests/install/read-lnk.pl" "$lnk")"
  arguments="$(sed -n 's/^arguments=//p' <<<"$fields")"
  grep -qiF "\"$want_folder\\vonkel-register.exe\" --html" <<<"$arguments" ||
    fail "'$entry' runs '$arguments'"
  # Its command, as cmd.exe reads it from the shortcut, with the browser left out: the page is
  # written. (Wine passes a command line typed here through quoting of its own, so a batch file
  # carries it unchanged.)
  find "$c/users" -name 'vonkel-*.html' -delete
  printf 'cmd %s\r\n' "${arguments/start \"\" /rem }" >"$c/report.bat"
  wine cmd /c 'C:\report.bat' >"$work/report.log" 2>&1 || fail "the command of '$entry' failed"
  page="$(find "$c/users" -name 'vonkel-*.html' | head -1)"
  grep -q "<html lang=\"$language\"" "$page" 2>/dev/null ||
    fail "'$entry' wrote no page in '$language': $(cat "$work/report.log")"
done <<ENTRIES
Teacher's report|en
Onderwyser se verslag|af
ENTRIES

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

# A school's own files in the folder: a program and a prompt before the install, a stand-in
# replaced by its own program after it, and another after installing again. They stay through installing, installing again and
# uninstalling, and they are all that is left.
mkdir -p "$folder/denke" "$folder/Sounds-afr"
printf 'the school letter program' >"$folder/denke/letterassos.exe"
printf 'the school prompt' >"$folder/Sounds-afr/m1.wav"
# holds FILE TEXT: FILE holds exactly TEXT.
holds() { printf '%s' "$2" | cmp -s - "$1"; }
school_state() {
  (cd "$folder" && find . -type f ! -name demo-files.txt | LC_ALL=C sort | while IFS= read -r file; do
    echo "$file $(md5sum <"$file")"
  done)
}
wine 'C:\setup.exe' /S >"$work/install.log" 2>&1 || fail "installing over the school's files failed"
wineserver -w
holds "$folder/denke/letterassos.exe" 'the school letter program' ||
  fail "installing replaced the school's denke\\letterassos.exe"
holds "$folder/Sounds-afr/m1.wav" 'the school prompt' ||
  fail "installing replaced the school's Sounds-afr\\m1.wav"
if [ ! -f "$folder/thinking/letterassoc.exe" ] || [ ! -f "$folder/Sounds-eng/m1.wav" ]; then
  fail "the demo files the school has not replaced were not installed"
fi
rm "$folder/math/math.exe"
printf 'the school sums' >"$folder/math/math.exe"
before="$(school_state)"
wine 'C:\setup.exe' /S >"$work/install.log" 2>&1 || fail "installing again failed"
wineserver -w
[ "$(school_state)" = "$before" ] || fail "installing again changed files: $(diff <(echo "$before") <(school_state))"
# A stand-in that the last install wrote and recorded, replaced before uninstalling.
printf 'the school writing' >"$folder/writing/writing.exe"
wine "C:\\Program Files\\$title\\uninstall.exe" /S >"$work/uninstall.log" 2>&1 ||
  fail "the silent uninstall failed"
wineserver -w
left="$(cd "$folder" 2>/dev/null && find . -type f | LC_ALL=C sort | tr '\n' ' ')"
[ "$left" = "./Sounds-afr/m1.wav ./denke/letterassos.exe ./math/math.exe ./writing/writing.exe " ] ||
  fail "after uninstalling, left: '$left', expected only the school's four files"
holds "$folder/math/math.exe" 'the school sums' ||
  fail "uninstalling deleted or changed the school's math\\math.exe"

finish windows-installer \
  "$(basename "$setup") installs, makes its shortcuts and uninstalls under Wine"
