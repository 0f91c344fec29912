#!/usr/bin/env bash
# Checks the layers of src/ that docs/architecture.md describes, and names every line that
# breaks them:
#   - a system's header (anything but the C++ standard library's and the portable libraries
#     below) is included only under src/platform/<system>/ (posix, win32, x11, sdl);
#   - code chosen by system (#if on _WIN32, __linux__, ...) lies only there too, or in a program
#     entry, which picks the backends;
#   - a backend's own header is included only by backends and by program entries;
#   - no folder includes a higher one (platform < ui < audio < app < menu, learner, farewell),
#     and only a program entry in src/app includes src/menu/.
# Usage: tools/check-layers.sh [ROOT] (default: this repository). Exits 1 when anything broke.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root/src"

# Header-only or self-contained libraries that build on every system.
portable_libraries=" jpeglib.h stb_image.h stb_image_write.h stb_truetype.h "
# Files that another change is moving under src/platform/<system>/: each must still be here.
moving=" "
system_test='_WIN32|_WIN64|__linux__|__unix__|__APPLE__|__GLIBC__|__MINGW32__|__MINGW64__|_MSC_VER|__CYGWIN__'

rank() {
  case "$1" in
    platform) echo 0 ;;
    ui) echo 1 ;;
    audio) echo 2 ;;
    app) echo 3 ;;
    menu | learner | farewell) echo 4 ;;
    *) echo -1 ;;
  esac
}

is_backend() { [[ "$1" =~ ^platform/(posix|win32|x11|sdl)/ ]]; }
# The programs' entries: they build the backends and hand them to the portable code.
is_entry() {
  [[ "$1" =~ ^app/(main\.cpp|program_entry\.(cpp|h)|linux/|windows/) || "$1" =~ ^learner/tools/ ]]
}

problems=0
report() {
  echo "src/$1: $2"
  problems=$((problems + 1))
}

for file in $moving; do
  [ -e "$file" ] || report "$file" "is gone: take it off the list of files being moved in $0"
done

while IFS= read -r -d '' file; do
  file="${file#./}"
  [[ "$moving" == *" $file "* ]] && continue
  folder="${file%%/*}"
  own_rank="$(rank "$folder")"
  if [ "$own_rank" -lt 0 ]; then
    report "$file" "in no layer of docs/architecture.md"
    continue
  fi
  while IFS=: read -r number line; do
    if [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^>]+)\> ]]; then
      header="${BASH_REMATCH[1]}"
      is_backend "$file" && continue
      # The standard library's headers have neither a dot nor a folder in their names.
      [[ "$header" != *.* && "$header" != */* ]] && continue
      [[ "$portable_libraries" == *" $header "* ]] && continue
      report "$file:$number" "the system's header <$header> outside src/platform/<system>/"
    elif [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      header="${BASH_REMATCH[1]}"
      target="${header%%/*}"
      target_rank="$(rank "$target")"
      [ "$target_rank" -lt 0 ] && continue # a library's header, such as stb's
      if is_backend "$header" && ! is_backend "$file" && ! is_entry "$file"; then
        report "$file:$number" "includes the backend's header \"$header\" (only backends and program entries may)"
      elif is_entry "$file"; then
        [ "$target" = menu ] && [ "$folder" != app ] &&
          report "$file:$number" "includes \"$header\" (only the program entry in src/app may include src/menu/)"
      elif [ "$target_rank" -gt "$own_rank" ]; then
        report "$file:$number" "includes the higher layer's \"$header\""
      elif [ "$target" = menu ] && [ "$folder" != menu ]; then
        report "$file:$number" "includes \"$header\" (only the program entry in src/app may include src/menu/)"
      fi
    elif [[ "$line" =~ ^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif) ]] &&
      [[ "$line" =~ (^|[^A-Za-z0-9_])($system_test)([^A-Za-z0-9_]|$) ]]; then
      macro="${BASH_REMATCH[2]}"
      is_backend "$file" || is_entry "$file" ||
        report "$file:$number" "code chosen by system ($macro) outside src/platform/<system>/"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*(include|if|elif)' "$file" || true)
done < <(find . -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ "$problems" -gt 0 ]; then
  echo "check-layers: $problems lines break the layers of docs/architecture.md"
  exit 1
fi
echo "check-layers: every file of src/ keeps to its layer"
