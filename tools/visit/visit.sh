#!/usr/bin/env bash
# A short scripted visit of the running menu on $DISPLAY; screenshots go to the folder "$1".
# "$2" is the menu's process id, "$3" the program to start a second copy with, "$4" its folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=lib.sh
. "$here/lib.sh"
out="$1"
menu_pid="$2"
program="$3"
package="$4"
title="Vonkel Gr 0-1"

menu=$(wait_for_window "$title" 15) || fail "the menu window did not appear"
sleep 0.3
screenshot "$out/01-door-closed.png"
expect_no_message_box "01-door-closed"
expect_equal "$(taskbar_state)" hidden "taskbar while the menu runs"
expect_equal "$(pointer_buttons)" normal "pointer buttons while the menu runs"
geometry=$(xwininfo -id "$menu" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
expect_equal "$geometry" 800x600 "menu window size"

# A second copy brings the first forward and ends without a window of its own.
(cd "$package" && "$program") || fail "the second copy did not end cleanly"
count=0
for id in $(xprop -root _NET_CLIENT_LIST | sed -e 's/.*# //' -e 's/,//g'); do
  if xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q "= \"$title\"$"; then count=$((count + 1)); fi
done
expect_equal "$count" 1 "windows titled '$title' after a second start"
kill -0 "$menu_pid" || fail "the menu ended when a second copy started"

# The intro: the figure walks across the closed door, then the door opens (about 3.7 s).
sleep 2
screenshot "$out/02-intro.png"
expect_no_message_box "02-intro"
sleep 2.5
screenshot "$out/03-door-open.png"
expect_no_message_box "03-door-open"

# Afrikaans: the right arrow; the name screen comes up over the wall.
xdotool mousemove 479 274 sleep 0.4 click 1
sleep 1.5
screenshot "$out/04-name-entry.png"
expect_no_message_box "04-name-entry"
xdotool type --delay 120 "Anna"
sleep 0.6
screenshot "$out/05-name-typed.png"
expect_no_message_box "05-name-typed"
xdotool key Return
sleep 1
xdotool mousemove 300 250 sleep 0.5
screenshot "$out/06-activity-screen.png"
expect_no_message_box "06-activity-screen"

# The reading tile: the menu steps aside while the stand-in program runs, and comes back.
xdotool mousemove 613 421 sleep 0.3 click 1
minimised=no
for _ in $(seq 1 100); do
  if xprop -id "$menu" _NET_WM_STATE | grep -q HIDDEN; then minimised=yes; break; fi
  sleep 0.05
done
expect_equal "$minimised" yes "menu minimised while the activity runs"
sleep 0.8
screenshot "$out/07-activity-running.png"
expect_no_message_box "07-activity-running"
# The stand-in ends by itself after a few seconds; the menu comes back at the next check.
for _ in $(seq 1 300); do
  if xprop -id "$menu" _NET_WM_STATE | grep -q HIDDEN; then sleep 0.05; else break; fi
done
if xprop -id "$menu" _NET_WM_STATE | grep -q HIDDEN; then fail "the menu did not come back after the activity"; fi
sleep 0.8
screenshot "$out/08-menu-restored.png"
expect_no_message_box "08-menu-restored"

# Back to the door, then out through the exit button to the farewell picture.
xdotool mousemove 644 72 sleep 0.4 click 1
sleep 1
screenshot "$out/09-back-at-the-door.png"
expect_no_message_box "09-back-at-the-door"
xdotool mousemove 473 431 sleep 0.4 click 1
sleep 1.5
screenshot "$out/10-farewell.png"
expect_no_message_box "10-farewell"
xdotool mousemove 762 570 sleep 0.4 click 1
for _ in $(seq 1 100); do
  kill -0 "$menu_pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$menu_pid" 2>/dev/null; then fail "the menu did not end through the farewell exit button"; fi
