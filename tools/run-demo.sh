#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo package in demo/ and starts the menu in it.
# With no display it makes a virtual one, drives a short visit, saves screenshots under out/
# and closes the menu again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

tools/install-deps.sh demo
# A release build of its own without the tests, so the demo needs none of their packages.
build="$root/build/demo"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVONKEL_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vonkel vonkel-standin vonkel-register
tools/demo-package/make-demo-package.sh "$root/demo" >/dev/null
# The package's activity and report programs are stand-ins of our own in the demo.
tools/standin/install-standins.sh "$root/demo" "$build/tools/standin/vonkel-standin" >/dev/null
program="$build/vonkel"

# The demo's learners go into a register of the demo's own, demo/all-users/documents/, never
# into the machine's shared one: the menu keeps its register in the documents folder of the
# folder that ALLUSERSPROFILE names.
mkdir -p "$root/demo/all-users"
export ALLUSERSPROFILE="$root/demo/all-users"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  cd "$root/demo"
  exec "$program"
fi

mkdir -p "$root/out"
read -r display pids < <(tools/xsession/start-virtual-desktop.sh)
# shellcheck disable=SC2086
trap 'tools/xsession/stop-virtual-desktop.sh $pids' EXIT
export DISPLAY="$display"
# No sound card here: the cues and music go nowhere.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

(cd "$root/demo" && exec "$program") &
menu=$!
status=0
tools/visit/visit.sh "$root/out" "$menu" "$program" "$root/demo" || status=$?
if kill -0 "$menu" 2>/dev/null; then kill "$menu"; fi
menu_status=0
wait "$menu" || menu_status=$?
if [ "$status" -eq 0 ]; then
  tools/visit/visit-english.sh "$root/out" "$program" "$root/demo" || status=$?
fi

# shellcheck source=visit/lib.sh
. tools/visit/lib.sh
if [ "$(taskbar_state)" != viewable ]; then echo "the taskbar did not come back" >&2; status=1; fi
if [ "$(pointer_buttons)" != normal ]; then echo "the pointer buttons were left swapped" >&2; status=1; fi
if [ "$menu_status" -ne 0 ]; then echo "the menu exited with $menu_status" >&2; status=1; fi
if [ "$status" -eq 0 ]; then echo "visit completed"; fi
exit "$status"
