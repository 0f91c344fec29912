#!/usr/bin/env bash
# Installs with `cmake --install` into a temporary DESTDIR and checks the layout: programs,
# desktop entry and session, icons, manual pages, licences, AppStream metadata, demo package
# with working stand-in links, the register folder's mode, the launcher's options and errors,
# and that the installed tree still works after being moved elsewhere.
# Usage: cmake-install.sh [BUILD_DIR]   (default: build/install-test/release, configured here)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build/install-test/release}"
prefix=/usr/local

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$repo/tests/install/lib.sh"

for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream man:man-db; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "${tool%%:*} not found: apt-get install ${tool#*:}" >&2; exit 2; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVONKEL_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" \
  --target vonkel vonkel-register vonkel-standin vonkel_icons vonkel_docs vonkel_demo_package \
  >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
destdir="$work/root"
DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }
root="$destdir$prefix"

# Programs: the commands in bin, the menu out of PATH beside the stand-in.
for program in libexec/vonkel/vonkel bin/vonkel-register; do
  if [ ! -x "$root/$program" ] || ! head -c 4 "$root/$program" | grep -q ELF; then
    fail "$program is missing or not a program"
  fi
done
[ ! -e "$root/bin/vonkel" ] || fail "the menu is in bin, on the users' PATH"
for script in bin/vonkel-start libexec/vonkel/vonkel-session; do
  [ -x "$root/$script" ] || fail "$script is missing or not executable"
done
"$root/bin/vonkel-register" --help >/dev/null 2>&1 ||
  fail "the installed vonkel-register does not run"

# The launcher's options and its errors (no display here, so no message box either).
launcher() { env -u DISPLAY "$root/bin/vonkel-start" "$@" >"$work/out" 2>"$work/err"; }
launcher --help || fail "vonkel-start --help failed"
grep -q '^Usage: vonkel-start \[PACKAGE_FOLDER\]' "$work/out" || fail "vonkel-start --help: $(cat "$work/out")"
launcher --version || fail "vonkel-start --version failed"
version="$(sed -n 's/^project(vonkel VERSION \([0-9.]*\) .*/\1/p' "$repo/CMakeLists.txt")"
[ "$(cat "$work/out")" = "vonkel-start $version" ] || fail "vonkel-start --version: $(cat "$work/out")"
# Wrong use, and the folder or the menu missing: the exit status, and a message on stderr.
while IFS='|' read -r expected pattern args; do
  status=0
  # shellcheck disable=SC2086  # the cases' arguments are single words
  launcher $args || status=$?
  [ "$status" = "$expected" ] || fail "vonkel-start $args: exit status $status, expected $expected"
  grep -q "$pattern" "$work/err" || fail "vonkel-start $args: stderr '$(cat "$work/err")'"
  [ ! -s "$work/out" ] || fail "vonkel-start $args printed on stdout"
done <<CASES
2|unknown option '--frobnicate'|--frobnicate
2|^Usage: vonkel-start|one two
1|There is no package folder $work/none\.|$work/none
1|There is no package folder $work/out\.|$work/out
CASES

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

# The desktop session: a valid entry whose Exec is the installed session script.
session="$root/share/xsessions/vonkel.desktop"
if [ -f "$session" ]; then
  desktop-file-validate "$session" || fail "desktop-file-validate rejects the session entry"
  [ "$(sed -n 's/^Exec=//p' "$session")" = "$prefix/libexec/vonkel/vonkel-session" ] ||
    fail "the session entry's Exec is $(sed -n 's/^Exec=//p' "$session")"
else
  fail "share/xsessions/vonkel.desktop is missing"
fi
[ -f "$root/share/vonkel/openbox-session.xml" ] || fail "the session's openbox settings are missing"
# The same for Wayland display managers: the cage kiosk session, under a file name of its own.
wayland_session="$root/share/wayland-sessions/vonkel-wayland.desktop"
if [ -f "$wayland_session" ]; then
  desktop-file-validate "$wayland_session" || fail "desktop-file-validate rejects the Wayland session entry"
  [ "$(sed -n 's/^Exec=//p' "$wayland_session")" = "$prefix/libexec/vonkel/vonkel-wayland-session" ] ||
    fail "the Wayland session entry's Exec is $(sed -n 's/^Exec=//p' "$wayland_session")"
  [ -x "$root/libexec/vonkel/vonkel-wayland-session" ] || fail "libexec/vonkel/vonkel-wayland-session is missing"
else
  fail "share/wayland-sessions/vonkel-wayland.desktop is missing"
fi

# Manual pages: compressed, and formatted without a warning.
for page in man1/vonkel-start.1 man1/vonkel-register.1 man7/vonkel.7 man5/vonkel.conf.5; do
  file="$root/share/man/$page.gz"
  if [ ! -f "$file" ]; then fail "share/man/$page.gz is missing"; continue; fi
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man $page: $warnings"
done

# Licences and the changelog; the AppStream description, validated.
doc="$root/share/doc/vonkel"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$doc/copyright" 2>/dev/null || fail "share/doc/vonkel/copyright is missing or not in Debian's format"
for notice in 'License: GPL-3+' 'License: OFL-1.1' 'SIL OPEN FONT LICENSE Version 1.1' \
  'Red Hat, Inc. with Reserved Font Name Liberation'; do
  grep -qF "$notice" "$doc/copyright" 2>/dev/null || fail "the copyright file lacks '$notice'"
done
zcat "$doc/changelog.Debian.gz" 2>/dev/null | head -1 | grep -q "^vonkel ($version-[0-9]*)" ||
  fail "share/doc/vonkel/changelog.Debian.gz is missing or not for $version"
metainfo="$(find "$root/share/metainfo" -name '*.metainfo.xml' 2>/dev/null | head -1)"
if [ -n "$metainfo" ]; then
  appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli rejects $(basename "$metainfo"): $(cat "$work/appstream.log")"
else
  fail "share/metainfo/ holds no AppStream description"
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

# The configuration, where the menu reads it, with every setting commented out.
conf="$root/etc/vonkel/vonkel.conf"
if [ -f "$conf" ]; then
  settings="$(grep -cE '^#[a-z_]+ =( |$)' "$conf")"
  [ "$settings" -eq 8 ] || fail "etc/vonkel/vonkel.conf shows $settings settings, expected 8"
  ! grep -qvE '^(#.*)?$' "$conf" || fail "etc/vonkel/vonkel.conf sets something: $(grep -vE '^(#.*)?$' "$conf")"
  # The menu reads it where it was installed: seen in a mount namespace of its own, where the
  # installed etc/ lies over the machine's, a wrong line is told of before the display is opened.
  if [ "$(id -u)" -eq 0 ] && [ -d "$prefix/etc" ]; then
    printf 'music_volume = loud\n' >"$work/wrong.conf"
    cp "$conf" "$work/vonkel.conf.orig"
    cat "$work/wrong.conf" >>"$conf"
    # shellcheck disable=SC2016  # expanded by the inner shell, from its arguments
    told="$(unshare -m sh -c 'mount --bind "$1/etc" "$2/etc" && DISPLAY=:none exec "$1/libexec/vonkel/vonkel"' \
      sh "$root" "$prefix" 2>&1 || true)"
    cp "$work/vonkel.conf.orig" "$conf"
    line="$(($(wc -l <"$work/vonkel.conf.orig") + 1))"
    expected="vonkel: $prefix/etc/vonkel/vonkel.conf, line $line: music_volume = \"loud\" is not a whole number from 0 to 100; the default (100) is used"
    printf '%s\n' "$told" | grep -qxF "$expected" ||
      fail "the menu does not tell of a wrong line in $prefix/etc/vonkel/vonkel.conf: $told"
    # The teacher's report speaks the configuration's language unless --lang says otherwise.
    printf 'language = afrikaans\n' >>"$conf"
    : >"$work/empty-register.dat"
    # shellcheck disable=SC2016  # expanded by the inner shell, from its arguments
    report_in() {
      unshare -m sh -c 'mount --bind "$1/etc" "$2/etc" && shift 2 && exec "$@"' \
        sh "$root" "$prefix" env -u LANG -u LC_ALL -u LC_MESSAGES \
        "$root/bin/vonkel-register" --file "$work/empty-register.dat" --html - "$@" 2>&1 || true
    }
    page="$(report_in)"
    printf '%s\n' "$page" | grep -q '<html lang="af"' ||
      fail "vonkel-register does not follow the configuration's language: $(printf '%s' "$page" | head -3)"
    page="$(report_in --lang en)"
    printf '%s\n' "$page" | grep -q '<html lang="en"' ||
      fail "vonkel-register --lang en does not win over the configuration: $(printf '%s' "$page" | head -3)"
    cp "$work/vonkel.conf.orig" "$conf"
  else
    echo "cmake-install: not root: the menu's reading of etc/vonkel/vonkel.conf is not checked"
  fi
else
  fail "etc/vonkel/vonkel.conf is missing"
fi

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
printf '#!/bin/sh\npwd -P\n' >"$moved/libexec/vonkel/vonkel"
started_in="$("$moved/bin/vonkel-start" || true)"
[ "$started_in" = "$(cd "$moved/share/vonkel/demo" && pwd -P)" ] ||
  fail "the moved launcher started the menu in '$started_in'"
started_in="$("$moved/bin/vonkel-start" "$work" || true)"
[ "$started_in" = "$(cd "$work" && pwd -P)" ] ||
  fail "the launcher given a folder started the menu in '$started_in'"
check_links "$moved/share/vonkel/demo" "$moved/libexec/vonkel/vonkel-standin"
rm "$moved/libexec/vonkel/vonkel"
status=0
env -u DISPLAY "$moved/bin/vonkel-start" >/dev/null 2>"$work/err" || status=$?
if [ "$status" != 1 ] || ! grep -q "The menu program .* is missing" "$work/err"; then
  fail "without the menu, vonkel-start ended with $status: $(cat "$work/err")"
fi

finish cmake-install "layout under $prefix checked ($(find "$destdir" -type f | wc -l) files)"
