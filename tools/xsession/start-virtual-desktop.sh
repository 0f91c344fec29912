#!/usr/bin/env bash
# Starts a virtual desktop (Xvfb 800x600x24, openbox, a tint2 panel) on a free display and
# prints "DISPLAY PIDS..." on one line; stop it with stop-virtual-desktop.sh and those pids.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
  number=$((number + 1))
done
display=":$number"

Xvfb "$display" -screen 0 800x600x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do
  if DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then break; fi
  sleep 0.05
done
DISPLAY="$display" openbox >/dev/null 2>&1 &
openbox=$!
sleep 0.3
DISPLAY="$display" tint2 -c "$here/tint2rc" >/dev/null 2>&1 &
tint2=$!
# Wait until the panel is listed by the window manager.
for _ in $(seq 1 100); do
  if DISPLAY="$display" xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "0x"; then break; fi
  sleep 0.05
done
echo "$display $xvfb $openbox $tint2"
