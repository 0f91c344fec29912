#!/usr/bin/env bash
# The menu's desktop session as a display manager runs it: installed with `cmake --install`
# into a temporary folder, the session script is started as an ordinary user on a bare Xvfb
# (no window manager of ours), without a session bus. A child leaving the menu brings the door
# screen back (compared in screenshots); the teacher's exit, the display manager's signal or an
# adult in the box shown after repeated failures end the session, leaving none of the user's
# processes behind (its own bus included).
# Usage: session.sh [BUILD_DIR]   (default: build/install-test/release, configured here)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build/install-test/release}"
user="vonkel-session-$$"

if [ "$(id -u)" -ne 0 ]; then
  echo "session: needs root (to start the session as another user)" >&2
  exit 2
fi
for tool in Xvfb xdotool xdpyinfo openbox setpriv setsid import compare identify xmessage dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "session: $tool not found" >&2; exit 2; }
done

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$repo/tests/install/lib.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVONKEL_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target vonkel vonkel-standin vonkel_demo_package >/dev/null

work="$(mktemp -d)"
xvfb=""
cleanup() {
  pkill -KILL -u "$user" 2>/dev/null || true
  userdel "$user" 2>/dev/null || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr/local >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }
session="$work/root/usr/local/libexec/vonkel/vonkel-session"

useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
home="$work/home"
install -d -o "$user" -m 700 "$home"

start_xvfb

# Waits up to $1 tenths of a second for the command after it to succeed.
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
user_process() { pgrep -u "$user" -x "$1" >/dev/null; }
no_user_processes() { ! pgrep -u "$user" >/dev/null; }
menu_window() { xdotool search --onlyvisible --name '^Vonkel Gr 0-1$' >/dev/null 2>&1; }

# A wrapper at the menu's path notes each start, fails at once while $control/broken exists,
# and, where holding the teacher's key would only slow a case down, turns the menu's next end
# into the teacher's exit (status 10) once $control/teacher exists.
menu="$work/root/usr/local/libexec/vonkel/vonkel"
mv "$menu" "$menu.real"
control="$work/control"
install -d -o "$user" -m 700 "$control"
cat >"$menu" <<WRAPPER
#!/bin/sh
echo started >>"$control/starts"
[ ! -e "$control/broken" ] || exit 1
"$menu.real" &
real=\$!
trap 'kill -TERM \$real' TERM HUP INT
while :; do
  wait \$real
  status=\$?
  kill -0 \$real 2>/dev/null || break
done
[ ! -e "$control/teacher" ] || exit 10
exit \$status
WRAPPER
chmod 755 "$menu"
starts() { if [ -f "$control/starts" ]; then wc -l <"$control/starts"; else echo 0; fi; }
started_at_least() { [ "$(starts)" -ge "$1" ]; }

# What a session's PATH holds: only what the scripts themselves call, so that no window manager
# or other message box can be found.
path_of() {
  local dir="$work/path-$1"
  shift
  mkdir -p "$dir"
  for tool in dirname readlink cat env "$@"; do ln -sf "$(command -v "$tool")" "$dir/"; done
  echo "$dir"
}
bare_path="$(path_of bare dbus-run-session dbus-daemon pkill)"
full_path=/usr/local/bin:/usr/bin:/bin

# Starts the session script as the user, with the PATH given, without a session bus, in a
# session of its own as display managers start it (so its pid is its process group's too).
start_session() {
  setsid setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- env -i \
    HOME="$home" USER="$user" PATH="$1" DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy \
    LSAN_OPTIONS="suppressions=$repo/tools/lsan.supp:print_suppressions=0" \
    "$session" >"$work/$2.log" 2>&1 &
  session_pid=$!
}

# Ends a case: the session script ends by itself with status $2 within 20 s, and nothing of
# the user's is left.
session_ended() {
  local name="$1" expected="$2"
  if wait_for 200 ended "$session_pid"; then
    local status=0
    wait "$session_pid" || status=$?
    [ "$status" = "$expected" ] ||
      { fail "$name: the session ended with $status, expected $expected"; cat "$work/$name.log" >&2; }
  else
    fail "$name: the session script still runs 20 s after its end was asked for"
  fi
  wait_for 50 no_user_processes ||
    fail "$name: left running: $(pgrep -u "$user" -l | tr '\n' ' ')"
  ! menu_window || fail "$name: the menu's window is still there"
  pkill -KILL -u "$user" 2>/dev/null || true
  rm -f "$control/starts" "$control/teacher" "$control/broken"
}

# The teacher's exit, as the stand-in gives it: the menu's next end is status 10.
teacher_exit() {
  touch "$control/teacher"
  pkill -TERM -u "$user" -x vonkel.real || true
}

# The screen once the intro has run: two shots half a second apart alike, with the pointer out
# of the way of the arrows' glow. Waits up to 15 s; the shot is left in $1.
settled_screen() {
  xdotool mousemove 790 10
  local previous="$work/previous.png"
  for _ in $(seq 1 30); do
    sleep 0.5
    import -window root "$1"
    if [ -f "$previous" ] && [ "$(compare -metric AE "$previous" "$1" null: 2>&1)" = 0 ]; then
      rm -f "$previous"
      return 0
    fi
    cp "$1" "$previous"
  done
  rm -f "$previous"
  return 1
}
# Pixels that differ between two shots, by more than a faint shade.
differing_pixels() { compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1 || true; }

# A child leaves: the door's exit button, then the farewell picture's exit button.
child_leaves() {
  xdotool mousemove 473 430 sleep 0.3 click 1
  sleep 2
  xdotool mousemove 762 570 sleep 0.3 click 1
}

check_compose_cache() {
  # The Compose table Xlib parsed at the first start is kept for the next ones, private to the
  # user, and read rather than written again.
  local compose_caches=("$home"/.cache/vonkel/compose/*)
  if [ "${#compose_caches[@]}" -ne 1 ] || [ ! -f "${compose_caches[0]}" ]; then
    fail "$1: no single Compose cache in $home/.cache/vonkel/compose: ${compose_caches[*]}"
    return
  fi
  local cache_state
  cache_state="$(stat -c '%U %a %i %Y' "${compose_caches[0]}")"
  [ "$(echo "$cache_state" | cut -d' ' -f1,2)" = "$user 600" ] ||
    fail "$1: the Compose cache is not the user's alone: $cache_state"
  [ -z "${first_cache_state:-}" ] || [ "$cache_state" = "$first_cache_state" ] ||
    fail "$1: the Compose cache was written again: $first_cache_state, now $cache_state"
  first_cache_state="$cache_state"
}

name="a kiosk: three children leave, the door screen is back each time"
echo "--- $name"
start_session "$full_path" kiosk
door="$work/door-1.png"
if ! wait_for 300 menu_window; then
  fail "kiosk: no menu window appeared"
  cat "$work/kiosk.log" >&2
elif ! settled_screen "$door"; then
  fail "kiosk: the first start's screen never settled"
else
  wait_for 50 user_process openbox || fail "kiosk: the session started no window manager"
  # A picture, not an empty screen: the door has many colours.
  [ "$(identify -format %k "$door")" -gt 200 ] || fail "kiosk: the first screen is nearly empty"
  for child in 2 3 4; do
    child_leaves
    if ! wait_for 200 started_at_least "$child"; then
      fail "kiosk: the menu was not started again after child $((child - 1)) left"
      break
    fi
    shot="$work/door-$child.png"
    if ! wait_for 300 menu_window || ! settled_screen "$shot"; then
      fail "kiosk: no settled menu after child $((child - 1)) left"
      break
    fi
    difference="$(differing_pixels "$door" "$shot")"
    [ "$difference" -lt 2000 ] ||
      fail "kiosk: after child $((child - 1)) left the screen is not the door: $difference pixels differ from the first start's (see $shot)"
  done
fi
check_compose_cache kiosk
kiosk_starts="$(starts)"
# The teacher's exit key of the menu, held for three seconds on the door screen.
xdotool keydown ctrl+alt+t sleep 3 keyup ctrl+alt+t
session_ended kiosk 0
[ "$kiosk_starts" = 4 ] || fail "kiosk: the menu was started $kiosk_starts times, expected 4"

name="session ended by the display manager"
echo "--- $name"
start_session "$full_path" display-manager
wait_for 300 menu_window || fail "display manager: no menu window appeared"
wait_for 50 user_process dbus-daemon || fail "display manager: the session has no bus of its own"
kill -TERM "$session_pid"
session_ended display-manager 0

name="the whole process group ended by the display manager"
echo "--- $name"
start_session "$full_path" process-group
wait_for 300 menu_window || fail "process group: no menu window appeared"
wait_for 50 user_process dbus-daemon || fail "process group: the session has no bus of its own"
kill -TERM -- "-$session_pid"
# dbus-run-session dies of the signal at once (hence 143); the menu, the window manager and the
# bus still end by themselves.
session_ended process-group 143

name="no window manager"
echo "--- $name"
start_session "$bare_path" bare
wait_for 300 menu_window || fail "no window manager: no menu window appeared"
! user_process openbox || fail "no window manager: a window manager runs although none was found"
check_compose_cache "no window manager"
teacher_exit
session_ended bare 0

box=""
find_box() { box="$(xdotool search --onlyvisible --name '^Vonkel Gr 0-1$' 2>/dev/null | head -1)" && [ -n "$box" ]; }
# The box is zenity's where it is installed, else xmessage's.
box_tools=xmessage
if command -v zenity >/dev/null; then box_tools="xmessage zenity"; fi
for box_tool in $box_tools; do
  name="a menu that fails to start, $box_tool's box"
  echo "--- $name"
  case_name="failing-$box_tool"
  touch "$control/broken"
  start_session "$(path_of "$box_tool" sleep "$box_tool" dbus-run-session dbus-daemon pkill)" "$case_name"
  # Three starts, a second and two seconds apart, then the box.
  if wait_for 100 find_box; then
    [ "$(starts)" = 3 ] || fail "$case_name: the box came after $(starts) starts, expected 3"
    grep -q "status 1 (3 time(s) in a row)" "$work/$case_name.log" ||
      fail "$case_name: the session's messages: $(cat "$work/$case_name.log")"
    # The administrator mends the fault and tries again: the menu is back.
    rm "$control/broken"
    sleep 0.5
    xdotool windowfocus "$box" key --clearmodifiers Return
    # The box carries the menu's title too: wait for the new start before looking for a window.
    wait_for 300 started_at_least 4 || fail "$case_name: the menu was not started after Try again"
    wait_for 300 menu_window || fail "$case_name: no menu window after Try again"
    [ "$(starts)" = 4 ] || fail "$case_name: $(starts) starts after Try again, expected 4"
  else
    fail "$case_name: no message box after the menu failed three times"
    cat "$work/$case_name.log" >&2
  fi
  teacher_exit
  session_ended "$case_name" 0
done

name="the box ended by the display manager"
echo "--- $name"
touch "$control/broken"
start_session "$(path_of xmessage sleep xmessage dbus-run-session dbus-daemon pkill)" failing-box
wait_for 100 find_box || fail "the box ended: no message box appeared"
kill -HUP "$session_pid"
session_ended failing-box 1

# nodm runs "sh -l -c $NODM_XSESSION" and LightDM its session wrapper, /etc/X11/Xsession on
# Debian, with the session's command. Xsession starts a bus with dbus-launch when dbus-x11 is
# installed, which lives until the X server ends; both display managers end the server with
# the session, and so does this case, on a server of its own.
if [ -x /etc/X11/Xsession ]; then
  name="started through /etc/X11/Xsession, as nodm and LightDM do"
  echo "--- $name"
  shared_display="$DISPLAY"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/xsession-display" >/dev/null 2>&1 &
  session_xvfb=$!
  wait_for 100 test -s "$work/xsession-display" || fail "xsession: Xvfb gave no display"
  DISPLAY=":$(cat "$work/xsession-display")"
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- env -i HOME="$home" \
    USER="$user" LOGNAME="$user" SHELL=/bin/sh PATH="$full_path" DISPLAY="$DISPLAY" \
    SDL_AUDIODRIVER=dummy LSAN_OPTIONS="suppressions=$repo/tools/lsan.supp:print_suppressions=0" \
    sh -l -c "/etc/X11/Xsession $session" >"$work/xsession.log" 2>&1 &
  session_pid=$!
  if wait_for 300 menu_window; then
    teacher_exit
  else
    fail "xsession: no menu window appeared"
    cat "$home/.xsession-errors" >&2
  fi
  if wait_for 200 ended "$session_pid"; then
    status=0
    wait "$session_pid" || status=$?
    [ "$status" = 0 ] || fail "xsession: the session ended with $status"
  else
    fail "xsession: the session still runs 20 s after the teacher's exit"
  fi
  kill "$session_xvfb"
  wait "$session_xvfb" 2>/dev/null || true
  # Xsession's ssh-agent notices its session's end within 10 s.
  wait_for 150 no_user_processes ||
    fail "xsession: left running once the X server ended: $(pgrep -u "$user" -l | tr '\n' ' ')"
  pkill -KILL -u "$user" 2>/dev/null || true
  rm -f "$control/starts" "$control/teacher"
  DISPLAY="$shared_display"
fi

# Started from a desktop menu, vonkel-start shows its error in a box too, and ends once the box
# is closed.
if command -v xmessage >/dev/null || command -v zenity >/dev/null; then
  echo "--- an error shown in a box"
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- env -i HOME="$home" \
    PATH=/usr/local/bin:/usr/bin:/bin DISPLAY="$DISPLAY" \
    "$work/root/usr/local/bin/vonkel-start" "$work/none" >"$work/box.log" 2>&1 &
  start_pid=$!
  box=""
  find_box() { box="$(xdotool search --onlyvisible --name '^Vonkel Gr 0-1$' 2>/dev/null | head -1)" && [ -n "$box" ]; }
  if wait_for 100 find_box; then
    kill -0 "$start_pid" 2>/dev/null || fail "vonkel-start ended while its message box was open"
    xdotool windowfocus "$box" key --clearmodifiers Return
  else
    fail "vonkel-start showed no message box for a missing package folder"
  fi
  if wait_for 50 ended "$start_pid"; then
    status=0
    wait "$start_pid" || status=$?
    [ "$status" = 1 ] || fail "vonkel-start ended with $status after its error, expected 1"
    grep -q "There is no package folder $work/none\." "$work/box.log" ||
      fail "vonkel-start's error on stderr: $(cat "$work/box.log")"
  else
    fail "vonkel-start still runs after its message box was closed"
  fi
fi

finish session "the kiosk session brings the door screen back for each child and ends only as it should"
