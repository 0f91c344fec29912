#!/usr/bin/env bash
# Runs the Windows build of the menu under Wine on a virtual X display, beside a fresh copy of
# the demo package, and checks the three things a teacher sees first: the closed door shows,
# a second start brings no second window and ends, and closing the window ends the program.
# The screenshot is saved as out/windows/door-closed.png.
#
# Usage: smoke-test.sh [VONKEL.EXE]   (default: build/windows/vonkel.exe)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
exe="${1:-$root/build/windows/vonkel.exe}"
title="Vonkel Gr 0-1"

fail() {
  echo "smoke-test: $*" >&2
  exit 1
}
step() { echo "smoke-test: $*"; }

[ -f "$exe" ] || fail "no $exe: build it first (cmake --preset windows && cmake --build --preset windows)"
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
# The door picture as the build rendered it from art/menu_door_closed.svg.
door="$(dirname "$exe")/art/menu_door_closed.png"
[ -f "$door" ] || fail "no rendered door picture at $door"
for tool in wine wineboot wineserver Xvfb xdotool import compare convert; do
  command -v "$tool" >/dev/null || fail "'$tool' not found (packages: wine wine64 libwine xvfb xdotool imagemagick)"
done

out="$root/out/windows"
mkdir -p "$out"
work="$(mktemp -d /tmp/vonkel-smoke.XXXXXX)"
package="$work/package"
xvfb_pid=""
menu_pid=""
cleanup() {
  if [ -n "$menu_pid" ] && kill -0 "$menu_pid" 2>/dev/null; then kill "$menu_pid" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

step "laying out the demo package"
"$root/tools/demo-package/make-demo-package.sh" "$package" >/dev/null
# On a school PC the program sits in its package folder and is started from there.
cp "$exe" "$package/vonkel.exe"

# A display of its own, at the first free number.
number=70
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$number"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done

# A Wine prefix kept between runs (making one takes half a minute).
export WINEPREFIX="$root/build/windows/smoke-wineprefix"
export WINEDEBUG=-all
# No .NET or browser engine is needed: without this, making a prefix may offer to download them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  step "making the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # A crash must not wait for someone to close Wine's crash dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # Without a window manager, unmanaged windows are destroyed without a 2 s wait.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
fi

# Prints the ids of the visible windows titled like the menu.
menu_windows() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true; }

step "starting the menu"
(cd "$package" && exec wine vonkel.exe) >"$work/menu.log" 2>&1 &
menu_pid=$!
window=""
for _ in $(seq 300); do
  window="$(menu_windows | head -1)"
  [ -n "$window" ] && break
  kill -0 "$menu_pid" 2>/dev/null || { cat "$work/menu.log" >&2; fail "the menu ended before showing a window"; }
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled '$title' within 30 s"
sleep 0.5  # the first picture is painted
import -window "$window" "$out/door-closed.png"
import -window root "$out/screen.png"

# The figure walks across the lower half of the door; the upper part of the screen is the
# picture alone. Both pictures are cut to that band and compared.
geometry="$(convert "$out/door-closed.png" -format '%wx%h' info:)"
[ "$geometry" = 800x600 ] || fail "the window is $geometry, not 800x600"
band=800x230+0+0
convert "$out/door-closed.png" -crop "$band" +repage "$work/shown.png"
convert "$door" -background black -flatten -crop "$band" +repage "$work/expected.png"
# RMSE prints "absolute (normalised)" and exits 1 when the pictures differ at all.
difference="$(compare -metric RMSE "$work/shown.png" "$work/expected.png" null: 2>&1 || true)"
difference="$(sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p' <<<"$difference")"
[ -n "$difference" ] || fail "could not compare the screenshot with $door"
awk -v d="$difference" 'BEGIN { exit !(d + 0 < 0.02) }' ||
  fail "the screen does not show the closed door (difference $difference); see $out/door-closed.png"
step "the closed door shows (difference $difference)"

step "starting a second copy"
second_status=0
(cd "$package" && timeout 60 wine vonkel.exe) >"$work/second.log" 2>&1 || second_status=$?
[ "$second_status" -eq 0 ] || fail "the second copy ended with $second_status"
count="$(menu_windows | wc -l)"
[ "$count" -eq 1 ] || fail "$count windows titled '$title' after the second start"
kill -0 "$menu_pid" 2>/dev/null || fail "the first copy ended when the second started"
step "the second copy ended without a window of its own"

step "closing the window with Alt+F4"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
for _ in $(seq 150); do
  kill -0 "$menu_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$menu_pid" 2>/dev/null; then fail "the menu still runs 15 s after Alt+F4"; fi
menu_status=0
wait "$menu_pid" || menu_status=$?
menu_pid=""
[ "$menu_status" -eq 0 ] || fail "the menu ended with $menu_status"
[ -z "$(menu_windows)" ] || fail "a window titled '$title' is still shown"
step "the menu ended when its window was closed"
echo "smoke test passed; screenshot: $out/door-closed.png"
