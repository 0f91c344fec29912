#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test: the headless ones, and the live ones that start their own X servers and write
# their sound to files. Ends with ctest's summary line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

tools/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
# No sound card is needed: tests that play sound choose SDL's disk or dummy driver themselves.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# The programs the live tests start are sanitizer builds too.
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
ctest --preset asan --timeout 300 "$@"
