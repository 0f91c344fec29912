#!/usr/bin/env bash
# A second, shorter visit in English, from a fresh start to the English farewell picture.
# "$1" is the screenshot folder, "$2" the program, "$3" the package folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=lib.sh
. "$here/lib.sh"
out="$1"
program="$2"
package="$3"

(cd "$package" && exec "$program") &
menu_pid=$!
wait_for_window "Vonkel Gr 0-1" 15 >/dev/null || fail "the menu window did not appear"
sleep 4.3
# English: the left arrow; the name screen, then the tiles in English.
xdotool mousemove 296 274 sleep 0.4 click 1
sleep 1.5
screenshot "$out/11-name-entry-english.png"
expect_no_message_box "11-name-entry-english"
xdotool type --delay 120 "Sipho"
xdotool key Return
sleep 1
screenshot "$out/12-activity-screen-english.png"
expect_no_message_box "12-activity-screen-english"
xdotool mousemove 644 72 sleep 0.4 click 1
sleep 1
xdotool mousemove 473 431 sleep 0.4 click 1
sleep 1.5
screenshot "$out/13-farewell-english.png"
xdotool mousemove 762 570 sleep 0.4 click 1
for _ in $(seq 1 100); do
  kill -0 "$menu_pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$menu_pid" 2>/dev/null; then fail "the English visit did not end through the exit button"; fi
wait "$menu_pid" || fail "the menu exited with $?"
