#!/bin/sh
# The menu's user caches against another account: a cache folder that is another account's link
# into the victim's documents, another account's folder with a link, a pipe and a hard link
# planted under a rendering's name, and a pipe under that name in the victim's own cache. The
# victim's files stay as they were, nothing waits on a pipe, and nothing is played or written
# through what the other account planted. Needs root to make the accounts.
# Usage: cache_accounts_test.sh HELPER
set -u
helper=$1

if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null ||
  ! command -v timeout >/dev/null; then
  echo "SKIP: needs root, useradd, setpriv and timeout to run as real accounts"
  exit 77
fi
if [ ! -r /usr/share/sounds/sf2/TimGM6mb.sf2 ]; then
  echo "SKIP: no SoundFont to render with"
  exit 77
fi

victim=vkcache$$v
attacker=vkcache$$a
base=$(mktemp -d /tmp/vonkel-cache-accounts.XXXXXX) || exit 1
cleanup() {
  userdel "$victim" 2>/dev/null
  userdel "$attacker" 2>/dev/null
  rm -rf "$base"
}
trap cleanup EXIT
trap 'exit 1' INT TERM # ctest's timeout: the accounts still go
useradd --no-create-home --shell /usr/sbin/nologin "$victim" || exit 1
useradd --no-create-home --shell /usr/sbin/nologin "$attacker" || exit 1
chmod 755 "$base"

home="$base/home"
mkdir -m 700 "$home" "$home/documents"
precious="$home/documents/precious.txt"
echo "the victim's own words" >"$precious"
chmod 600 "$precious"
# Old enough for the space-freeing, which removes renderings unused for a month.
touch -d '60 days ago' "$precious"
chown -R "$victim:" "$home"
mkdir -m 1777 "$base/shared"
mkdir -m 700 "$base/attacker"
chown "$attacker:" "$base/attacker"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# as ACCOUNT CACHE COMMAND...: runs the helper as ACCOUNT (root: as root) with its home and the
# cache folder CACHE, for at most 20 seconds; prints what it printed.
as() {
  account=$1
  cache=$2
  shift 2
  if [ "$account" = root ]; then
    env -i PATH=/usr/bin:/bin HOME=/root XDG_CACHE_HOME="$cache" timeout -s KILL 20 "$helper" "$@"
  else
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CACHE_HOME="$cache" \
      timeout -s KILL 20 setpriv --reuid="$account" --regid="$(id -g "$account")" --init-groups \
      --inh-caps=-all "$helper" "$@"
  fi
}
as_attacker() {
  setpriv --reuid="$attacker" --regid="$(id -g "$attacker")" --init-groups --inh-caps=-all "$@"
}
# music_checks ACCOUNT CACHE WHAT: the victim's file unchanged, the look-up prompt, nothing found.
music_checks() {
  answer=$(as "$1" "$2" music 1 2>"$base/stderr")
  set -- "$1" "$2" "$3" "$answer"
  case "$4" in
    "none "*) ;;
    *) fail "$3 ($1): the rendering looked up gave '$4'" ;;
  esac
  took=$(echo "$4" | sed -n 's/^none \([0-9]*\).*/\1/p')
  [ -n "$took" ] && [ "$took" -lt 1500 ] || fail "$3 ($1): the look-up took '$took' ms"
  [ "$(cat "$precious")" = "the victim's own words" ] || fail "$3 ($1): the victim's file was changed"
}

# The attacker's own rendering of the track, to plant under the same name.
rendered=$(as_attacker env -i HOME="$base/attacker" "$helper" render "$base/attacker/music") ||
  { echo "SKIP: the track could not be rendered: $rendered"; exit 77; }
name=${rendered#rendered }
echo "rendering: $name"
sum() { md5sum <"$1" | cut -d' ' -f1; }
attacker_sum=$(sum "$base/attacker/music/$name")

# 1. The cache folder is another account's link into the victim's documents.
as_attacker mkdir -p "$base/shared/linked/vonkel"
as_attacker chmod 777 "$base/shared/linked/vonkel"
as_attacker ln -s "$home/documents" "$base/shared/linked/vonkel/music"
as_attacker ln -s "$home/documents" "$base/shared/linked/vonkel/compose"
for account in "$victim" root; do
  music_checks "$account" "$base/shared/linked" "another account's link as the cache folder"
  [ -e "$precious" ] || fail "($account) the space-freeing removed the victim's file"
  grep -q "cache" "$base/stderr" || fail "($account) nothing said why the cache is not used"
done
named=$(as "$victim" "$base/shared/linked" compose 2>/dev/null)
[ "$named" = "-" ] || fail "the Compose cache was pointed at another account's link: $named"
[ "$(ls "$home/documents")" = precious.txt ] || fail "files were written into the victim's documents"

# 2. Another account's cache folder, with its plantings under the rendering's name.
for planting in link pipe hardlink; do
  folder="$base/shared/$planting/vonkel/music"
  as_attacker mkdir -p "$folder"
  as_attacker chmod -R 777 "$base/shared/$planting"
  case $planting in
    link) as_attacker ln -s "$precious" "$folder/$name" ;;
    pipe) as_attacker mkfifo -m 666 "$folder/$name" ;;
    hardlink) as_attacker ln "$base/attacker/music/$name" "$folder/$name" ;;
  esac
  for account in "$victim" root; do
    music_checks "$account" "$base/shared/$planting" "a $planting in another account's folder"
  done
  [ "$(sum "$base/attacker/music/$name")" = "$attacker_sum" ] ||
    fail "a $planting: the attacker's rendering was changed"
  [ -e "$folder/$name" ] || [ -L "$folder/$name" ] || fail "a $planting: the planting was removed"
done

# The Compose cache in another account's folder, a pipe and a link planted in it: not used.
as_attacker mkdir -p "$base/shared/planted/vonkel/compose"
as_attacker chmod -R 777 "$base/shared/planted"
as_attacker mkfifo -m 666 "$base/shared/planted/vonkel/compose/pipe"
as_attacker ln -s "$precious" "$base/shared/planted/vonkel/compose/link"
for account in "$victim" root; do
  named=$(as "$account" "$base/shared/planted" compose 2>/dev/null)
  [ "$named" = "-" ] || fail "($account) the Compose cache was pointed at another account's folder"
done

# 3. A pipe under the rendering's name in the victim's own private cache: no wait on it.
mkdir -p -m 700 "$home/.cache/vonkel/music"
mkfifo -m 600 "$home/.cache/vonkel/music/$name"
chown -R "$victim:" "$home/.cache"
music_checks "$victim" "$home/.cache" "a pipe in the victim's own cache"

[ "$failures" -eq 0 ] && echo "all cache checks passed"
[ "$failures" -eq 0 ]
