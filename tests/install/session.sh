#!/usr/bin/env bash
# The menu's desktop session as a display manager runs it: installed with `cmake --install`
# into a temporary folder, the session script is started as an ordinary user on a bare Xvfb
# (no window manager of ours). Per case: the menu's window appears, the session's window
# manager runs when one is installed, and once the menu is closed the session script ends with
# the menu's status, leaving none of the user's processes behind.
# Usage: session.sh [BUILD_DIR]   (default: build/install-test/release, configured here)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build/install-test/release}"
user=vonkel-session-test

if [ "$(id -u)" -ne 0 ]; then
  echo "session: needs root (to start the session as another user)" >&2
  exit 2
fi
for tool in Xvfb xdotool xdpyinfo openbox setpriv; do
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
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr/local >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }
session="$work/root/usr/local/libexec/vonkel/vonkel-session"

id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
home="$work/home"
install -d -o "$user" -m 700 "$home"
# Only what the scripts themselves call, so that no window manager can be found.
bare_path="$work/bare-path"
mkdir -p "$bare_path"
ln -s "$(command -v dirname)" "$(command -v readlink)" "$(command -v cat)" "$bare_path/"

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

# case | PATH of the session | how the menu is closed
while IFS='|' read -r name path close; do
  echo "--- $name"
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- env -i \
    HOME="$home" USER="$user" PATH="$path" DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy \
    LSAN_OPTIONS="suppressions=$repo/tools/lsan.supp:print_suppressions=0" \
    "$session" >"$work/$name.log" 2>&1 &
  session_pid=$!
  if ! wait_for 300 menu_window; then
    fail "$name: no menu window appeared"
    cat "$work/$name.log" >&2
  fi
  if [ "$path" = "$bare_path" ]; then
    ! user_process openbox || fail "$name: a window manager runs although none was found"
  else
    # The window manager and the menu start side by side; the menu's window may come first.
    wait_for 50 user_process openbox || fail "$name: the session started no window manager"
  fi
  case "$close" in
    menu) pkill -TERM -u "$user" -x vonkel ;;
    session) kill -TERM "$session_pid" ;;
  esac
  if wait_for 200 ended "$session_pid"; then
    status=0
    wait "$session_pid" || status=$?
    [ "$status" = 0 ] || { fail "$name: the session ended with $status"; cat "$work/$name.log" >&2; }
  else
    fail "$name: the session script still runs 20 s after the menu was closed"
  fi
  wait_for 50 no_user_processes ||
    fail "$name: left running: $(pgrep -u "$user" -l | tr '\n' ' ')"
  ! menu_window || fail "$name: the menu's window is still there"
  pkill -KILL -u "$user" 2>/dev/null || true
  # The Compose table Xlib parsed at the first start is kept for the next ones, private to the
  # user, and read rather than written again.
  compose_caches=("$home"/.cache/vonkel/compose/*)
  if [ "${#compose_caches[@]}" -ne 1 ] || [ ! -f "${compose_caches[0]}" ]; then
    fail "$name: no single Compose cache in $home/.cache/vonkel/compose: ${compose_caches[*]}"
  else
    cache_state="$(stat -c '%U %a %i %Y' "${compose_caches[0]}")"
    [ "${cache_state%% *}" = "$user" ] && [ "$(echo "$cache_state" | cut -d' ' -f2)" = 600 ] ||
      fail "$name: the Compose cache is not the user's alone: $cache_state"
    [ -z "${first_cache_state:-}" ] || [ "$cache_state" = "$first_cache_state" ] ||
      fail "$name: the Compose cache was written again: $first_cache_state, now $cache_state"
    first_cache_state="$cache_state"
  fi
done <<CASES
menu closed, with openbox|/usr/local/bin:/usr/bin:/bin|menu
session ended by the display manager|/usr/local/bin:/usr/bin:/bin|session
menu closed, no window manager|$bare_path|menu
CASES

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

finish session "the desktop session starts the menu and ends with it"
