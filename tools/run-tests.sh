#!/usr/bin/env bash
# Installs what is missing and runs every test, in seven steps:
#   format   the C++ files laid out as .clang-format says (tools/check-format.sh);
#   linux    the build with AddressSanitizer and UndefinedBehaviorSanitizer: the headless tests,
#            the layers of src/ (tools/check-layers.sh), and the live tests that start their own
#            X servers and write their sound to files;
#   clang    the programs and the tests built with clang, its warnings as errors (built only:
#            the linux step runs the tests);
#   threads  the timer, sound, process, package-file and picture tests again, built with
#            ThreadSanitizer;
#   install  `cmake --install` into a temporary folder, the layout it leaves, and the desktop
#            session started from it as an ordinary user;
#   package  the .deb built from debian/ twice in two folders (the same bytes), checked by
#            lintian and appstreamcli, and installed with dpkg over a school's own programs;
#   windows  the Windows build, cross-compiled, with its tests, a smoke test and the installer
#            under Wine.
# Arguments go to the linux step's ctest. A test that fails is run once more. Ends with one
# summary line per step, naming every test that failed, even one that passed when run again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

tools/install-deps.sh all

summaries=()
failed=0
# Runs one step; its last ctest summary line (or its own verdict) goes into the summary. The
# steps chain their commands with && because `set -e` does not reach into them here.
step() {
  local name="$1"
  shift
  local log="$root/build/$name-step.log"
  mkdir -p "$root/build"
  echo "=== $name: $*"
  local status=0
  "$@" 2>&1 | tee "$log" || status=$?
  local line
  line="$(tr -d '\r' <"$log" | grep -E 'tests passed|tests failed' | tail -1 || true)"
  if [ "$status" -ne 0 ]; then
    failed=1
    summaries+=("$name: FAILED (exit $status)${line:+ - $line}")
    # The names of the failed tests, so that the end of the output alone tells what broke, and
    # the first lines of what they reported.
    local entry
    while IFS= read -r entry; do summaries+=("  $entry"); done < <(failed_tests "$log")
    while IFS= read -r entry; do
      summaries+=("    $entry")
    done < <(tr -d '\r' <"$log" | grep -E -A4 ': Failure$|(Thread|Address|UndefinedBehavior)Sanitizer:' | head -30)
  else
    summaries+=("$name: ${line:-passed}")
    # Tests that failed once and passed when run again are named: they are flaky, not fine.
    local flaky
    flaky="$(failed_tests "$log")"
    if [ -n "$flaky" ]; then
      summaries+=("  failed at first, passed when run again:")
      while IFS= read -r entry; do summaries+=("    $entry"); done <<<"$flaky"
    fi
  fi
}

# The tests ctest listed as failed in log $1, each once: "NUMBER - NAME (HOW)" lines; nothing,
# and success, when none failed.
failed_tests() {
  tr -d '\r' <"$1" | sed -n '/The following tests FAILED:/,/^$/p' |
    { grep -E '^\s+[0-9]+ - ' || true; } | sed 's/^\s*//' | awk '!seen[$0]++'
}

# The live tests drive real X servers, window managers and sound drivers, whose timing a busy
# machine can upset: a test that fails is run once more, and the summary names it either way.
ctest_once_more_if_failed() {
  ctest "$@" && return
  echo "=== running the failed tests once more"
  ctest "$@" --rerun-failed
}

linux_tests() {
  cmake --preset asan >/dev/null && cmake --build --preset asan || return
  # No sound card is needed: tests that play sound choose SDL's disk or dummy driver themselves.
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  # The programs the live tests start are sanitizer builds too.
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  ctest_once_more_if_failed --preset asan --timeout 300 "$@"
}

clang_build() {
  cmake --preset clang >/dev/null && cmake --build --preset clang -j "$(nproc)"
}

thread_tests() {
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  cmake --preset tsan >/dev/null && cmake --build --preset tsan &&
    ctest_once_more_if_failed --preset tsan --timeout 300
}

install_check() {
  tests/install/cmake-install.sh "$root/build/asan" && tests/install/session.sh "$root/build/asan" &&
    wayland_session_check
}

# Skipped, with the script's message, where cage or its tools are not installed.
wayland_session_check() {
  local status=0
  tests/install/wayland-session.sh "$root/build/asan" || status=$?
  [ "$status" = 77 ] || return "$status"
}

package_check() {
  tests/install/deb-package.sh "$root/build/package"
}

windows_tests() {
  tools/run-windows-tests.sh && tools/windows/smoke-test.sh "$root/build/windows/vonkel.exe" &&
    tests/install/windows-installer.sh
}

step format tools/check-format.sh
step linux linux_tests "$@"
step clang clang_build
step threads thread_tests
step install install_check
step package package_check
step windows windows_tests

echo
for line in "${summaries[@]}"; do echo "$line"; done
exit "$failed"
