#!/usr/bin/env bash
# Starts a virtual desktop (Xvfb, 800x600x24 unless a size such as 1920x1080 is given, with
# openbox and a tint2 panel) on a display number the server picks itself, so that it never
# collides with another server on a shared machine, and prints "DISPLAY PIDS..." on one line;
# stop it with stop-virtual-desktop.sh and those pids.
# Usage: start-virtual-desktop.sh [WIDTHxHEIGHT]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
size="${1:-800x600}"

# The server writes its display number to the descriptor once it accepts connections.
answer="$(mktemp)"
trap 'rm -f "$answer"' EXIT
Xvfb -screen 0 "${size}x24" -noreset -nolisten tcp -displayfd 3 3>"$answer" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 200); do
  if grep -q '^[0-9]' "$answer" 2>/dev/null; then break; fi
  if ! kill -0 "$xvfb" 2>/dev/null; then break; fi
  sleep 0.05
done
number="$(head -n 1 "$answer")"
if [ -z "$number" ]; then
  kill "$xvfb" 2>/dev/null || true
  echo "start-virtual-desktop: Xvfb did not start" >&2
  exit 1
fi
display=":$number"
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
