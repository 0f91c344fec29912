#!/usr/bin/env bash
# The .deb and a school's own programs at the demo package's paths: dpkg installs the package
# into an empty root folder (dpkg --root, the maintainer scripts run with DPKG_ROOT), over a
# demo folder where the school has put programs of its own. Installing, installing again and
# removing must leave them as they were; the stand-in goes only where nothing was, and goes
# again on removal; the register folder is made, and purged only when empty. Then the upgrade
# from a package of the older layout, whose stand-ins were the package's own links, keeps a
# program the school put in place of one of them.
# Usage: deb-demo-standins.sh PACKAGE.deb
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
deb="${1:?usage: deb-demo-standins.sh PACKAGE.deb}"
if [ "$(id -u)" -ne 0 ]; then
  echo "deb-demo-standins: SKIP: needs root (dpkg sets owners while unpacking)" >&2
  exit 2
fi

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$repo/tests/install/lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# An empty root folder with a dpkg database.
new_root() {
  root="$work/$1"
  demo="$root/usr/share/vonkel/demo"
  standin="$root/usr/libexec/vonkel/vonkel-standin"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
}
new_root root
# The root holds no libraries: the package's dependencies are not what is tried here.
dpkg_in_root() {
  dpkg --root="$root" --force-script-chrootless --force-depends "$@" >>"$work/dpkg.log" 2>&1 ||
    { fail "dpkg $* failed"; cat "$work/dpkg.log" >&2; }
}

# The school's programs, made before the package comes: a program, and a link to one elsewhere.
mkdir -p "$demo/denke" "$demo/report" "$root/srv/school"
printf 'the school letter program\n' >"$demo/denke/letterassos.exe"
printf 'the school report program\n' >"$root/srv/school/report.exe"
ln -s /srv/school/report.exe "$demo/report/report.exe"
school_files() {
  # Each file's type, link target or checksum, so a replaced or rewritten file shows.
  local path
  for path in denke/letterassos.exe report/report.exe math/math.exe; do
    if [ -L "$demo/$path" ]; then
      echo "$path link $(readlink "$demo/$path")"
    elif [ -f "$demo/$path" ]; then
      echo "$path file $(md5sum <"$demo/$path")"
    else
      echo "$path missing"
    fi
  done
}

# Every one of the package's program paths holds the stand-in, except those of the school.
check_standins() {
  local when="$1" program
  while IFS= read -r program; do
    case "$program" in denke/letterassos.exe | report/report.exe) continue ;; esac
    [ "$program" = math/math.exe ] && [ "$when" != install ] && continue
    [ "$(readlink -f "$demo/$program")" = "$(readlink -f "$standin")" ] ||
      fail "after $when: $program is not the stand-in"
  done < <("$repo/tools/standin/install-standins.sh" --list)
}

dpkg_in_root --install "$deb"
check_standins install
expected="$(printf '%s\n' "denke/letterassos.exe file $(printf 'the school letter program\n' | md5sum)" \
  "report/report.exe link /srv/school/report.exe")"
[ "$(school_files | head -2)" = "$expected" ] ||
  fail "installing changed the school's programs: $(school_files | head -2)"
mode="$(stat -c %a "$root/var/lib/vonkel" 2>/dev/null || echo none)"
[ "$mode" = 1777 ] || fail "the register folder has mode $mode, expected 1777"

# After the installation, the school replaces a stand-in with a program of its own.
rm "$demo/math/math.exe"
printf 'the school sums\n' >"$demo/math/math.exe"
before="$(school_files)"

dpkg_in_root --install "$deb"
check_standins reinstall
[ "$(school_files)" = "$before" ] || fail "installing again changed the school's programs: $(school_files)"

dpkg_in_root --remove vonkel
[ "$(school_files)" = "$before" ] || fail "removing changed the school's programs: $(school_files)"
left="$(find "$demo" -type l ! -lname /srv/school/report.exe 2>/dev/null || true)"
[ -z "$left" ] || fail "stand-in links left after removing: $left"
[ ! -e "$standin" ] || fail "the stand-in is left after removing"
[ ! -e "$demo/Music" ] || fail "the demo's music is left after removing"

dpkg_in_root --purge vonkel
[ "$(school_files)" = "$before" ] || fail "purging changed the school's programs: $(school_files)"
[ ! -e "$root/var/lib/vonkel" ] || fail "the empty register folder is left after purging"

# The older layout: the same files, the stand-ins as the package's links, no maintainer scripts.
old="$work/old"
dpkg-deb --raw-extract "$deb" "$old"
rm -f "$old/DEBIAN/preinst" "$old/DEBIAN/postinst" "$old/DEBIAN/prerm" "$old/DEBIAN/postrm"
sed -i 's/^Version: .*/Version: 0.1.0-1/' "$old/DEBIAN/control"
while IFS= read -r program; do
  mkdir -p "$old/usr/share/vonkel/demo/$(dirname "$program")"
  ln -s ../../../../libexec/vonkel/vonkel-standin "$old/usr/share/vonkel/demo/$program"
done < <("$repo/tools/standin/install-standins.sh" --list)
dpkg-deb --root-owner-group --build "$old" "$work/old.deb" >/dev/null

new_root upgraded
dpkg_in_root --install "$work/old.deb"
[ -L "$demo/denke/letterassos.exe" ] || fail "the older package has no stand-in link"
rm "$demo/denke/letterassos.exe"
printf 'the school letter program\n' >"$demo/denke/letterassos.exe"
dpkg_in_root --install "$deb"
grep -qxF 'the school letter program' "$demo/denke/letterassos.exe" 2>/dev/null ||
  fail "the upgrade from the older layout deleted the school's denke/letterassos.exe"
check_standins upgrade
left="$(find "$demo" -name '*.school')"
[ -z "$left" ] || fail "set aside and not put back: $left"

finish deb-demo-standins "the school's programs at the demo's paths survive install, reinstall and removal"
