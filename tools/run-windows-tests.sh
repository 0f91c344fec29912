#!/usr/bin/env bash
# Cross-builds the menu for 64-bit Windows with MinGW-w64 and runs its tests under Wine: the
# portable unit tests, and the Win32 backends' own tests. Installs what is missing, starts from a
# fresh Wine prefix in build/windows/wineprefix, needs no display (starts Xvfb for the tests
# that open windows when none is set). Ends with ctest's summary line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

tools/install-deps.sh

export WINEPREFIX="$root/build/windows/wineprefix"
export WINEDEBUG=-all
# No .NET or browser engine is needed: without this, making a prefix may offer to download them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  # The first display number whose X socket is free.
  number=90
  while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
    number=$((number + 1))
  done
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$number"
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$number" ] && break
    sleep 0.1
  done
fi

echo "Making a fresh Wine prefix in $WINEPREFIX"
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
wineboot -i >/dev/null 2>&1
# A crashing test must not wait for someone to close Wine's crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
# Without a window manager, unmanaged windows are destroyed without a 2 s wait.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
# One server for the whole run, started once the one of the set-up has ended; a server started
# by a test would hold ctest's pipes open.
wineserver -w
wineserver -p
# Wine's background services, started now and apart from ctest's output pipes.
wineboot </dev/null >/dev/null 2>&1

cmake --preset windows >/dev/null
cmake --build --preset windows

log="$root/build/windows/ctest.log"
status=0
ctest --preset windows --timeout 300 "$@" 2>&1 | tee "$log" || status=$?
echo
grep -E "tests passed|tests failed" "$log" | tail -1
exit "$status"
