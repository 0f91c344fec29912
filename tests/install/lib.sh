# Shared by the install tests (sourced): counting failed checks, and a bare virtual display.
# shellcheck shell=bash

failures=0
# Reports a failed check and goes on, so that one run shows every fault.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Ends the test: a summary of the failed checks, or the success line given.
finish() {
  local name="$1" success="$2"
  if [ "$failures" -ne 0 ]; then
    echo "$name: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$name: $success"
}

# Starts Xvfb (800x600x24) on a free display: sets DISPLAY, and xvfb to the server's pid.
start_xvfb() {
  local number=90
  while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
    number=$((number + 1))
  done
  export DISPLAY=":$number"
  Xvfb "$DISPLAY" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  # shellcheck disable=SC2034  # for the caller, which stops the server
  xvfb=$!
  for _ in $(seq 1 100); do
    [ -S "/tmp/.X11-unix/X$number" ] && return 0
    sleep 0.05
  done
}
