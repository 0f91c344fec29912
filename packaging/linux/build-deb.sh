#!/usr/bin/env bash
# Builds the Debian packages (vonkel and vonkel-dbgsym) from debian/ with dpkg-buildpackage, in
# a copy of the work tree's files (committed or not, but not ignored ones), so the work tree
# stays clean; prints the path of the .changes file, beside which the .debs lie.
# Usage: build-deb.sh [BUILD_DIR]   (default: build/package; the copy is BUILD_DIR/vonkel-VERSION)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build/package}"

for tool in dpkg-buildpackage:dpkg-dev dh:debhelper git:git; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "build-deb: ${tool%%:*} not found: apt-get install ${tool#*:}" >&2; exit 2; }
done

version="$(dpkg-parsechangelog -l "$repo/debian/changelog" -S Version)"
upstream="${version%-*}"
source="$build/vonkel-$upstream"
# Each build starts from a fresh copy, so nothing of an older build is packed.
rm -rf "$source" "$build"/vonkel_"$version"_* "$build"/vonkel-dbgsym_"$version"_*
mkdir -p "$source"
# Files deleted in the work tree but not yet in git are left out.
# shellcheck disable=SC2016  # the inner shell expands "$f"
(cd "$repo" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 sh -c 'for f; do [ -e "$f" ] || [ -L "$f" ] && printf "%s\0" "$f"; done' sh |
  tar --null --files-from=- --create --file=-) | tar --extract --file=- --directory="$source"

log="$build/dpkg-buildpackage.log"
(cd "$source" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b) >"$log" 2>&1 ||
  { tail -40 "$log" >&2; echo "build-deb: dpkg-buildpackage failed, see $log" >&2; exit 1; }
changes="$build/vonkel_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).changes"
[ -f "$changes" ] || { echo "build-deb: dpkg-buildpackage made no $changes" >&2; exit 1; }
echo "$changes"
