#!/usr/bin/env bash
# Runs a Windows console program under Wine: wine-run.sh PREFIX PROGRAM.exe ARGUMENT...
# The Wine prefix in the environment wins over PREFIX; a missing prefix is made first.
# Carriage returns are taken out of the program's output so that line-based readers (test
# discovery, ctest's regular expressions) see the same lines as from a Linux build.
set -uo pipefail

export WINEPREFIX="${WINEPREFIX:-$1}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No .NET or browser engine is needed: without this, making a prefix may offer to download them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
shift

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # One maker at a time when ctest runs tests in parallel.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1
      # A crashing test must not wait for someone to close Wine's crash dialog.
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1
      # Without a window manager, unmanaged windows are destroyed without a 2 s wait.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# Wine's server and its background services outlive the program; started from here they
# would inherit the caller's output pipes and keep them open after the program has ended. So
# the server is started detached when none is running, and the program's output goes through
# files rather than pipes.
wineserver -p30 </dev/null >/dev/null 2>&1
output="$(mktemp)"
errors="$(mktemp)"
trap 'rm -f "$output" "$errors"' EXIT
wine "$@" >"$output" 2>"$errors"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$output" ] && [ ! -s "$errors" ]; then
  # Now and then Wine fails to start a program at all, silently, while another test's server
  # is shutting down. A program that ran always says something, so only that case is retried.
  sleep 1
  wineserver -p30 </dev/null >/dev/null 2>&1
  wine "$@" >"$output" 2>"$errors"
  status=$?
fi
tr -d '\r' <"$output"
tr -d '\r' <"$errors" >&2
exit "$status"
