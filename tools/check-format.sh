#!/usr/bin/env bash
# Checks that every tracked C++ file under src/, tests/, bench/, tools/ and fuzz/ is laid out as
# the repository's .clang-format says (with Debian 12's clang-format, 14). Changes nothing; names
# the files that differ and exits 1 when there are any. `clang-format -i FILE` mends one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (tools/install-deps.sh installs it)" >&2
  exit 2
fi
echo "check-format: $(clang-format --version)"

files=()
# Files deleted but not yet committed are left out.
while IFS= read -r -d '' file; do if [ -e "$file" ]; then files+=("$file"); fi; done < <(
  git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    'tools/*.cpp' 'tools/*.h' 'fuzz/*.cpp' 'fuzz/*.h')

report="$(clang-format --dry-run -Werror "${files[@]}" 2>&1)" && status=0 || status=$?
if [ "$status" -eq 0 ]; then
  echo "check-format: ${#files[@]} files checked, all formatted"
  exit 0
fi
# The first lines of what clang-format found, then every file it found it in.
head -40 <<<"$report"
echo
echo "check-format: ${#files[@]} files checked; these need formatting (clang-format -i):"
sed -n 's/^\([^ :]*\.\(cpp\|h\)\):[0-9]*:[0-9]*: error: .*/  \1/p' <<<"$report" | sort -u
exit 1
