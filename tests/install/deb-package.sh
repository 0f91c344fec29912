#!/usr/bin/env bash
# Builds the Debian packages from debian/ as packaging/linux/build-deb.sh does, twice, in two
# folders of different names, and checks them without installing them: the two builds are
# byte for byte the same; lintian finds nothing in the .changes (errors, warnings, and the
# informational and pedantic tags too); the AppStream description validates; the debugging
# symbols are in vonkel-dbgsym; every file under /etc is a conffile; the programs carry the
# hardening that Debian's flags give; and a school's programs at the demo's paths survive
# installing and removing (deb-demo-standins.sh).
# Usage: deb-package.sh [BUILD_DIR]   (default: build/package)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build/package}"

for tool in lintian:lintian appstreamcli:appstream dpkg-buildpackage:dpkg-dev dh:debhelper \
  readelf:binutils; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "${tool%%:*} not found: apt-get install ${tool#*:}" >&2; exit 2; }
done

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$repo/tests/install/lib.sh"

changes="$("$repo/packaging/linux/build-deb.sh" "$build")"
echo "package: $changes"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
folder="$(dirname "$changes")"
deb="$(ls "$folder"/vonkel_*.deb)"
dbgsym="$(ls "$folder"/vonkel-dbgsym_*.deb 2>/dev/null || true)"
[ -n "$dbgsym" ] || fail "no vonkel-dbgsym package was built"

# The same sources built in another folder, whose path differs in name and depth, give the
# same bytes; where they do not, the files that differ are named.
again="$("$repo/packaging/linux/build-deb.sh" "$build/elsewhere/second-build")"
for package in "$deb" $dbgsym; do
  other="$(dirname "$again")/$(basename "$package")"
  if cmp -s "$package" "$other"; then
    echo "reproducible: $(basename "$package") is the same in both folders"
    continue
  fi
  fail "$(basename "$package") differs between the two builds"
  mkdir -p "$work/first" "$work/second"
  dpkg-deb --raw-extract "$package" "$work/first"
  dpkg-deb --raw-extract "$other" "$work/second"
  diff -r --no-dereference --brief "$work/first" "$work/second" | sed 's/^/  /' >&2 || true
  rm -rf "$work/first" "$work/second"
done
rm -rf "$build/elsewhere"

# lintian: every tag is a failure, but those debian/vonkel.lintian-overrides explains.
# (--show-overrides would make lintian fail on the overridden tags too.)
lintian --info --display-info --display-experimental --pedantic \
  --fail-on error,warning,info,pedantic \
  "$changes" >"$work/lintian.log" 2>&1 || fail "lintian: $(grep -v '^running with root' "$work/lintian.log")"
grep -v '^running with root' "$work/lintian.log" | sed 's/^/lintian: /' || true
grep -qv '^running with root' "$work/lintian.log" ||
  echo "lintian: nothing to report on $(basename "$changes") ($(lintian --print-version))"
grep -v '^#' "$repo/debian/vonkel.lintian-overrides" | sed 's/^/lintian: overridden: /'

dpkg-deb --raw-extract "$deb" "$work/root"
metainfo="$(find "$work/root/usr/share/metainfo" -name '*.metainfo.xml' | head -1)"
if [ -n "$metainfo" ]; then
  appstreamcli validate --pedantic --no-net "$metainfo" ||
    fail "appstreamcli rejects $(basename "$metainfo")"
else
  fail "the package has no AppStream description"
fi

# The configuration is a conffile at the path the menu reads, so upgrades keep its changes.
[ -f "$work/root/etc/vonkel/vonkel.conf" ] || fail "the package has no /etc/vonkel/vonkel.conf"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles 2>/dev/null | grep -qx /etc/vonkel/vonkel.conf ||
  fail "/etc/vonkel/vonkel.conf is not a conffile"

# The demo's program paths are not the package's files: the postinst links the stand-in there
# only where the school has no program of that name.
programs="$(find "$work/root/usr/share/vonkel/demo" \( -type l -o -name '*.exe' \) | wc -l)"
[ "$programs" -eq 0 ] || fail "the package holds $programs programs in the demo folder"
[ -x "$work/root/usr/libexec/vonkel/demo-standins" ] || fail "the package lacks demo-standins"

# Files under /etc are the administrator's: each one a conffile, kept through upgrades.
dpkg-deb --ctrl-tarfile "$deb" | tar -x -C "$work" ./conffiles 2>/dev/null || true
while IFS= read -r file; do
  grep -qx "${file#"$work/root"}" "$work/conffiles" 2>/dev/null ||
    fail "${file#"$work/root"} is not a conffile"
done < <(find "$work/root/etc" -type f 2>/dev/null)
zcat -f "$work/root/usr/share/doc/vonkel/README.Debian"* 2>/dev/null | grep -q "^The learner register" ||
  fail "no README.Debian with the administrator's guide"
# The debugging symbols of the programs, found by their build IDs.
if [ -n "$dbgsym" ]; then
  symbols="$(dpkg-deb --contents "$dbgsym" | grep -c '/usr/lib/debug/.build-id/.*\.debug$' || true)"
  [ "$symbols" -ge 3 ] || fail "vonkel-dbgsym holds $symbols debugging files, expected 3 or more"
fi

# Installed-Size, in KiB, lies between the bytes of the files and links (a link counted as
# the link, not as what it points to) and that plus one KiB per entry (each file and folder
# rounded up to whole KiB).
installed="$(dpkg-deb --field "$deb" Installed-Size)"
apparent="$(cd "$work/root" && find usr \( -type f -o -type l \) -printf '%s\n' |
  awk '{ bytes += $1 } END { print int(bytes / 1024) }')"
entries="$(cd "$work/root" && find usr | wc -l)"
if [ "$installed" -lt "$apparent" ] || [ "$installed" -gt $((apparent + entries)) ]; then
  fail "Installed-Size $installed KiB, but the files take $apparent KiB in $entries entries"
fi
echo "Installed-Size: $installed KiB (files: $apparent KiB in $entries entries)"

# Hardening: read-only relocations bound at start in every program; the stack protector and
# fortified calls where the code gives them something to protect.
for program in usr/libexec/vonkel/vonkel usr/libexec/vonkel/vonkel-standin usr/bin/vonkel-register; do
  elf="$work/root/$program"
  # Read whole first: grep -q would end the pipe early, and pipefail count that a failure.
  headers="$(readelf --program-headers --dynamic --wide "$elf")"
  grep -q GNU_RELRO <<<"$headers" || fail "$program: no RELRO"
  grep -qE 'BIND_NOW|FLAGS.*NOW' <<<"$headers" || fail "$program: no BIND_NOW"
done
for program in usr/libexec/vonkel/vonkel usr/bin/vonkel-register; do
  symbols="$(readelf --dyn-syms --wide "$work/root/$program")"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program: no stack protector"
done
symbols="$(readelf --dyn-syms --wide "$work/root/usr/libexec/vonkel/vonkel")"
grep -q '_chk@' <<<"$symbols" || fail "the menu calls no fortified functions"

"$repo/tests/install/deb-demo-standins.sh" "$deb" || fail "deb-demo-standins failed"

finish deb-package "$(basename "$changes") builds reproducibly, is lintian clean and laid out as it should be"
