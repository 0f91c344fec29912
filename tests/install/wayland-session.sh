#!/usr/bin/env bash
# The kiosk session for Wayland display managers, as one runs it: installed with
# `cmake --install` into a temporary folder, the session script is started as an ordinary user
# (cage refuses root) on cage's headless backend. The menu's window fills cage's screen, an
# activity started from it is shown over the screen, the menu comes back and takes a click
# when it ends, and SIGTERM to the
# session (the display manager's logout) ends the menu, cage and the session, leaving none of
# the user's processes behind. Cage's one 1280x720 mode cannot be switched to the wanted
# 800x600, so the menu fills it enlarged: its picture 960x720 in the middle, black bars beside. Set VONKEL_LIVE_PICTURES to a folder to keep the screenshots.
# Usage: wayland-session.sh [BUILD_DIR]   (default: build/install-test/release, configured here)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build/install-test/release}"
# A name of its own per run, so that runs side by side never share an account.
user="vonkel-wl-$$"

if [ "$(id -u)" -ne 0 ]; then
  echo "wayland-session: needs root (to start the session as another user)" >&2
  exit 2
fi
for tool in cage Xwayland grim xdotool xwininfo import convert setpriv useradd; do
  if ! command -v "$tool" >/dev/null; then
    echo "wayland-session: SKIP: $tool is not installed" >&2
    exit 77
  fi
done

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$repo/tests/install/lib.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVONKEL_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target vonkel vonkel-standin vonkel_demo_package >/dev/null

work="$(mktemp -d)"
session_pid=""
cleanup() {
  if [ -n "$session_pid" ]; then kill -KILL "$session_pid" 2>/dev/null || true; fi
  if id "$user" >/dev/null 2>&1; then
    pkill -KILL -u "$user" 2>/dev/null || true
    for _ in $(seq 1 50); do pgrep -u "$user" >/dev/null || break; sleep 0.1; done
    userdel "$user" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr/local >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }
session="$work/root/usr/local/libexec/vonkel/vonkel-wayland-session"
entry="$work/root/usr/local/share/wayland-sessions/vonkel-wayland.desktop"
[ -f "$entry" ] || fail "share/wayland-sessions/vonkel-wayland.desktop is missing"
[ "$(sed -n 's/^Exec=//p' "$entry")" = /usr/local/libexec/vonkel/vonkel-wayland-session ] ||
  fail "the Wayland session entry's Exec is $(sed -n 's/^Exec=//p' "$entry")"

useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
home="$work/home"
runtime="$work/runtime"
install -d -o "$user" -m 700 "$home" "$runtime"
# A package with the reading activity (the stand-in, which ends after a few seconds) and the
# display switch wanted, as a package has it by default.
package="$work/package"
mkdir -p "$package/lees"
cp "$work/root/usr/local/libexec/vonkel/vonkel-standin" "$package/lees/lees.exe"
echo "SET=YES" >"$package/displaysettings.txt"
chmod -R a+rX "$package"
pictures="${VONKEL_LIVE_PICTURES:-}"

wait_for() {
  local tenths="$1"
  shift
  for _ in $(seq 1 "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
ended() { ! kill -0 "$1" 2>/dev/null; }
no_user_processes() { ! pgrep -u "$user" >/dev/null; }
as_user() {
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- env -i HOME="$home" \
    PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" DISPLAY="${display:-}" \
    WAYLAND_DISPLAY="${wayland:-}" "$@"
}
menu_pid() { pgrep -u "$user" -x vonkel | head -1; }
# The Xwayland and Wayland displays cage gave the session, read from the menu's environment.
find_displays() {
  local pid
  pid="$(menu_pid)" && [ -n "$pid" ] || return 1
  display="$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^DISPLAY=//p')"
  wayland="$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^WAYLAND_DISPLAY=//p')"
  [ -n "$display" ] && [ -n "$wayland" ]
}
window_titled() { as_user xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
menu_shown() { [ -n "$(window_titled 'Vonkel Gr 0-1')" ]; }
activity_shown() { [ -n "$(window_titled 'Stand-in: reading')" ]; }
activity_gone() { ! activity_shown; }
# Where the menu's picture lies on the screen (it may be enlarged, with black bars): the part
# of the menu's window, which covers the screen from its top left corner, that is not black,
# as "WIDTH HEIGHT LEFT TOP". The black frame added first makes black the colour trimmed; it
# shifts the offsets by one. The window's own picture is read, not cage's screen: cage's
# headless output here shows a window's first update only.
picture_place() {
  as_user import -window "$window" "$runtime/shot.png" &&
    convert "$runtime/shot.png" -bordercolor black -border 1 -fuzz 3% -trim \
      -format '%w %h %X %Y' info: 2>/dev/null
}
# The colour of the pixel at (x, y) of the menu window's latest picture, as "R,G,B".
pixel_at() {
  convert "$runtime/shot.png" -format "%[fx:int(255*u.p{$1,$2}.r)],%[fx:int(255*u.p{$1,$2}.g)],%[fx:int(255*u.p{$1,$2}.b)]" info:
}
# Whether colour $1 ("R,G,B") lies within 12 of $2 in each part.
near() {
  local a b i
  IFS=, read -ra a <<<"$1"
  IFS=, read -ra b <<<"$2"
  for i in 0 1 2; do
    [ $((a[i] > b[i] ? a[i] - b[i] : b[i] - a[i])) -le 12 ] || return 1
  done
}
# Clicks the point (x, y) of the 800 x 600 picture.
click_picture() {
  local width height left top
  read -r width height left top <<<"$(picture_place)"
  left=$((${left#+} - 1))
  top=$((${top#+} - 1))
  as_user xdotool mousemove "$((left + $1 * width / 800))" "$((top + $2 * height / 600))" \
    sleep 0.3 click 1
}
# Keeps cage's screen and the X side of the window titled $2.
keep() {
  [ -n "$pictures" ] || return 0
  as_user grim "$runtime/keep.png" && cp "$runtime/keep.png" "$pictures/cage-$1-screen.png"
  as_user import -window "$(window_titled "$2")" "$runtime/keep.png" &&
    cp "$runtime/keep.png" "$pictures/cage-$1-window.png"
}

setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- env -i \
  HOME="$home" USER="$user" PATH=/usr/local/bin:/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman SDL_AUDIODRIVER=dummy \
  VONKEL_STANDIN_SECONDS=5 \
  LSAN_OPTIONS="suppressions=$repo/tools/lsan.supp:print_suppressions=0" \
  "$session" "$package" >"$work/session.log" 2>&1 &
session_pid=$!

if ! wait_for 300 find_displays || ! wait_for 200 menu_shown; then
  fail "no menu window appeared in cage"
  cat "$work/session.log" >&2
else
  window="$(window_titled 'Vonkel Gr 0-1')"
  screen="$(as_user xwininfo -root | sed -n 's/^ *\(Width\|Height\): *//p' | paste -sd x)"
  geometry="$(as_user xwininfo -id "$window" |
    sed -n 's/^ *\(Absolute upper-left [XY]\|Width\|Height\): *//p' | paste -sd ' ')"
  [ "$geometry" = "0 0 ${screen/x/ }" ] ||
    fail "the menu's window lies at $geometry (left top width height), not over the $screen screen"
  sleep 4.5 # the intro ends and the door opens
  keep 1-door 'Vonkel Gr 0-1'
  # The door picture fills the screen's height, centred: its corners show its sky and grass,
  # and the bars beside it are black.
  read -r screen_width screen_height <<<"${screen/x/ }"
  picture_width=$((screen_height * 800 / 600))
  picture_left=$(((screen_width - picture_width) / 2))
  place="$(picture_place)"
  [ "$place" = "$picture_width $screen_height +$((picture_left + 1)) +1" ] ||
    fail "the door picture lies at $place (width height left+1 top+1), not enlarged to the screen's height"
  for corner in "$picture_left 0 79,195,247" "$((picture_left + picture_width - 1)) 0 79,195,247" \
    "$picture_left $((screen_height - 1)) 102,187,106" \
    "0 $((screen_height / 2)) 0,0,0" "$((picture_left - 1)) 0 0,0,0" \
    "$((picture_left + picture_width)) $((screen_height - 1)) 0,0,0" \
    "$((screen_width - 1)) $((screen_height / 2)) 0,0,0"; do
    read -r x y colour <<<"$corner"
    seen="$(pixel_at "$x" "$y")"
    near "$seen" "$colour" || fail "the door screen at $x,$y is $seen, not $colour"
  done
  click_picture 479 274 # the Afrikaans arrow: the name screen
  sleep 2
  as_user xdotool type --delay 80 anna
  sleep 0.5
  as_user xdotool key Return
  sleep 1.5
  click_picture 613 421 # the reading tile
  if wait_for 200 activity_shown; then
    sleep 1
    keep 2-activity 'Stand-in: reading'
    activity="$(window_titled 'Stand-in: reading')"
    activity_geometry="$(as_user xwininfo -id "$activity" | sed -n 's/^ *\(Width\|Height\): *//p' | paste -sd x)"
    [ "$activity_geometry" = "$screen" ] || fail "the activity is $activity_geometry, not over the $screen screen"
    # It ends by itself after a few seconds.
    wait_for 150 activity_gone ||
      fail "the activity did not end: $(pgrep -u "$user" -l | tr "\n" " ")"
    wait_for 50 menu_shown || fail "the menu is not shown again after the activity"
    sleep 1
    keep 3-back 'Vonkel Gr 0-1'
    click_picture 613 421
    wait_for 200 activity_shown || fail "the menu took no click after the activity"
    wait_for 150 activity_gone || fail "the second activity did not end"
  else
    fail "the reading tile started no activity in cage"
  fi
fi

kill -TERM "$session_pid" 2>/dev/null || true
if wait_for 200 ended "$session_pid"; then
  status=0
  wait "$session_pid" || status=$?
  [ "$status" = 0 ] || { fail "the session ended with $status"; cat "$work/session.log" >&2; }
  grep -q "cannot be switched to 800x600; the menu is enlarged" "$work/session.log" ||
    fail "no line on stderr says the menu is enlarged instead of switched"
  ! grep -q "requires" "$work/session.log" || fail "the menu said it requires a larger screen"
else
  fail "the session still runs 20 s after SIGTERM"
fi
session_pid=""
wait_for 50 no_user_processes || fail "left running: $(pgrep -u "$user" -l | tr '\n' ' ')"

finish wayland-session "the Wayland kiosk session shows the menu and its activity in cage and ends with it"
