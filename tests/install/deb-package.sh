#!/usr/bin/env bash
# Builds the .deb as packaging/linux/build-deb.sh does and checks it without installing it:
# lintian finds nothing (errors, warnings, and the informational and pedantic tags too), the
# AppStream description validates, the demo's stand-in programs are links, Installed-Size
# counts them as links, and the programs carry the hardening that Debian's flags give.
# Usage: deb-package.sh [BUILD_DIR]   (default: build/package)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$repo/build/package}"

for tool in lintian:lintian appstreamcli:appstream dpkg-buildflags:dpkg-dev readelf:binutils; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "${tool%%:*} not found: apt-get install ${tool#*:}" >&2; exit 2; }
done

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$repo/tests/install/lib.sh"

deb="$("$repo/packaging/linux/build-deb.sh" "$build")"
echo "package: $deb"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# lintian: every tag it shows is a failure; overrides in the package explain the exceptions.
lintian --info --display-experimental --pedantic --fail-on error,warning,info,pedantic \
  "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(grep -v '^running with root' "$work/lintian.log")"
grep -v '^running with root' "$work/lintian.log" | sed 's/^/lintian: /' || true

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

# The 13 programs of the demo package are links to the one stand-in, not copies of it.
links="$(find "$work/root/usr/share/vonkel/demo" -type l | wc -l)"
[ "$links" -eq 13 ] || fail "$links links in the demo package, expected 13"
copies="$(find "$work/root/usr/share/vonkel/demo" -type f -name '*.exe' | wc -l)"
[ "$copies" -eq 0 ] || fail "$copies programs in the demo package are copies, not links"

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

finish deb-package "$(basename "$deb") is lintian clean and laid out as it should be"
