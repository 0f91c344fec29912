#!/usr/bin/env bash
# tools/check-layers.sh on a small made-up tree: every kind of break it must name, and the
# lines it must let pass, each in a file of its own.
# Usage: check_layers_test.sh CHECK_LAYERS_SCRIPT
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

# FILE|LINE|what the check must say about FILE ("" when it must not name the file).
cases=(
  'ui/system_header.cpp|#include <unistd.h>|the system'"'"'s header <unistd.h>'
  'learner/windows_header.cpp|#include <windows.h>|the system'"'"'s header <windows.h>'
  'platform/portable_x11.cpp|#include <X11/Xlib.h>|the system'"'"'s header <X11/Xlib.h>'
  'app/spaced.cpp|  #  include <sys/stat.h>|the system'"'"'s header <sys/stat.h>'
  'ui/upward.cpp|#include "app/folders.h"|higher layer'
  'audio/upward.cpp|#include "menu/menu_window.h"|higher layer'
  'learner/menu_user.cpp|#include "menu/menu_window.h"|only the program entry in src/app may include src/menu/'
  'app/menu_user.cpp|#include "menu/menu_window.h"|higher layer'
  'ui/backend_user.cpp|#include "platform/x11/x11_video.h"|the backend'"'"'s header'
  'learner/chosen_by_system.cpp|#ifdef _WIN32|code chosen by system (_WIN32)'
  'platform/chosen_by_system.h|#if defined(__linux__) && 1|code chosen by system (__linux__)'
  'lost/anything.cpp|#include <vector>|in no layer'
  'platform/posix/backend.cpp|#include <unistd.h>|'
  'platform/win32/backend.cpp|#if defined(_WIN32)|'
  'platform/x11/backend.cpp|#include "platform/posix/loop_wake_up.h"|'
  'app/program_entry.cpp|#include "menu/menu_window.h"|'
  'app/linux/entry.cpp|#include "platform/x11/x11_video.h"|'
  'learner/tools/entry.cpp|#ifdef _WIN32|'
  'ui/portable.cpp|#include <vector>|'
  'ui/stb_user.cpp|#include "stb_image.h"|'
  'ui/jpeg_user.cpp|#include <jpeglib.h>|'
  'ui/platform_user.cpp|#include "platform/video.h"|'
  'menu/screens.cpp|#include "learner/name_entry_window.h"|'
  'ui/not_system.cpp|#if VONKEL_WIN32_LIKE|'
)
# The files the check knows are being moved elsewhere.
mkdir -p "$tree/src/platform"
touch "$tree/src/platform/frame_memory_posix.cpp" "$tree/src/platform/frame_memory_win32.cpp"
for entry in "${cases[@]}"; do
  IFS='|' read -r file line _ <<<"$entry"
  mkdir -p "$(dirname "$tree/src/$file")"
  printf '// A file of the made-up tree.\n%b\n' "$line" >"$tree/src/$file"
done

status=0
output="$("$check" "$tree")" || status=$?
echo "$output"
failed=0
if [ "$status" -ne 1 ]; then
  echo "FAIL: the check exited $status, not 1"
  failed=1
fi
for entry in "${cases[@]}"; do
  IFS='|' read -r file _ expected <<<"$entry"
  if [ -z "$expected" ]; then
    if grep -qF "src/$file" <<<"$output"; then
      echo "FAIL: src/$file was named, but keeps to its layer"
      failed=1
    fi
  elif ! grep -F "src/$file" <<<"$output" | grep -qF "$expected"; then
    echo "FAIL: src/$file was not named with \"$expected\""
    failed=1
  fi
done

# A tree without breaks passes.
clean="$tree/clean"
mkdir -p "$clean/src/ui" "$clean/src/platform"
touch "$clean/src/platform/frame_memory_posix.cpp" "$clean/src/platform/frame_memory_win32.cpp"
printf '#include <vector>\n#include "platform/video.h"\n' >"$clean/src/ui/fine.cpp"
if ! "$check" "$clean"; then
  echo "FAIL: a tree without breaks did not pass"
  failed=1
fi
exit "$failed"
