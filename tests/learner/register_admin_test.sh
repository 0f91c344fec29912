#!/bin/sh
# The register as an administrator meets it, with real accounts:
# 1. Restored with cp as root (0644 root:root): a learner's visit is spooled and reported,
#    --check exits 3; after --repair, --check exits 0 and the next visit writes the spooled
#    learner and the new one.
# 2. A link, a FIFO and a hard link planted as the register and as its lock by a second
#    account: visits by root and by a third account, and the tool run as root, leave the
#    target's bytes unchanged, say why, and go on.
# Usage: register_admin_test.sh HELPER VONKEL_REGISTER
set -u
helper=$1
tool=$2

if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null; then
  echo "SKIP: needs root, useradd and setpriv to run as real accounts"
  exit 77
fi
pupil=vkad$$a
planter=vkad$$b
third=vkad$$c
work=$(mktemp -d /tmp/vonkel-admin.XXXXXX) || exit 1
cleanup() {
  for account in "$pupil" "$planter" "$third"; do userdel "$account" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
chmod 755 "$work"
for account in "$pupil" "$planter" "$third"; do
  useradd --no-create-home --home-dir "$work/home/$account" --shell /usr/sbin/nologin "$account" || exit 1
  mkdir -p "$work/home/$account"
  chown "$account:" "$work/home/$account"
done
profile="$work/profile"
mkdir -m 1777 "$profile"
mkdir -m 1777 "$profile/documents"
chmod 1777 "$profile" "$profile/documents"
register="$profile/documents/gr01_students.dat"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# visit ACCOUNT NAME: one visit of the menu's register code; its answer, stderr kept.
visit() {
  if [ "$1" = root ]; then
    HOME="$work/home/root" ALLUSERSPROFILE="$profile" timeout 10 "$helper" visit "$2" 2>"$work/err"
  else
    HOME="$work/home/$1" ALLUSERSPROFILE="$profile" timeout 10 setpriv --reuid="$1" \
      --regid="$(id -g "$1")" --init-groups --inh-caps=-all "$helper" visit "$2" 2>"$work/err"
  fi
}
names() { "$tool" --csv --no-bom --file "$register" | tail -n +2 | cut -d, -f3 | tr '\n' ' '; }

# 1. Restored the ordinary way.
HOME="$work/home/$pupil" ALLUSERSPROFILE="$profile" setpriv --reuid="$pupil" \
  --regid="$(id -g "$pupil")" --init-groups "$helper" register-many old 2 >/dev/null
cp "$register" "$work/backup.dat"
rm -f "$register"
(umask 022; cp "$work/backup.dat" "$register")
[ "$(stat -c '%a %U' "$register")" = "644 root" ] || fail "the restore did not give 0644 root"
answer=$(visit "$pupil" anna)
[ "$answer" = spooled ] || fail "a visit on a register it cannot write answered '$answer'"
grep -q "cannot be written.*vonkel-register --check" "$work/err" || fail "no message: $(cat "$work/err")"
grep -q "$register" "$work/err" || fail "the message does not name the register"
[ "$(names)" = "old0 old1 " ] || fail "the register changed: $(names)"
"$tool" --check --file "$register" >"$work/check" 2>&1
code=$?
[ "$code" -eq 3 ] || fail "--check exited $code on a register other accounts cannot write"
grep -q "PROBLEM: not writable by every account" "$work/check" || fail "--check said: $(cat "$work/check")"
"$tool" --repair --file "$register" >"$work/repair" 2>&1 || fail "--repair failed: $(cat "$work/repair")"
[ "$(stat -c %a "$register")" = 666 ] || fail "--repair left mode $(stat -c %a "$register")"
"$tool" --check --file "$register" >"$work/check" 2>&1 || fail "--check after --repair: $(cat "$work/check")"
answer=$(visit "$pupil" bob)
[ "$answer" = registered ] || fail "the visit after --repair answered '$answer': $(cat "$work/err")"
[ "$(names)" = "old0 old1 anna bob " ] || fail "after --repair the register holds: $(names)"
# --backup and --restore keep the register's own mode and owner.
"$tool" --backup "$work/copy.dat" --file "$register" >/dev/null || fail "--backup failed"
cmp -s "$work/copy.dat" "$register" || fail "the backup differs from the register"
owner=$(stat -c '%a %U' "$register")
"$tool" --restore "$work/backup.dat" --file "$register" >/dev/null || fail "--restore failed"
[ "$(stat -c '%a %U' "$register")" = "$owner" ] || fail "--restore changed $owner to $(stat -c '%a %U' "$register")"
[ "$(names)" = "old0 old1 " ] || fail "the restored register holds: $(names)"

# 2. Planted by another account, as the register and as its lock.
printf 'root:x:0:0:root:/root:/bin/sh\n' >"$work/target"
chmod 600 "$work/target"
cp "$work/target" "$work/target.before"
for place in register lock; do
  for kind in link fifo hardlink; do
    rm -f "$register" "$register.lock"
    (umask 022; cp "$work/backup.dat" "$register"; chmod 666 "$register")
    [ "$place" = register ] && planted="$register" || planted="$register.lock"
    [ "$place" = register ] && rm -f "$register"
    case $kind in
      link) setpriv --reuid="$planter" --regid="$(id -g "$planter")" --init-groups \
              ln -s "$work/target" "$planted" ;;
      fifo) setpriv --reuid="$planter" --regid="$(id -g "$planter")" --init-groups \
              mkfifo -m 666 "$planted" ;;
      hardlink) setpriv --reuid="$planter" --regid="$(id -g "$planter")" --init-groups \
                  sh -c "echo planted > '$profile/mine' && chmod 666 '$profile/mine' && ln '$profile/mine' '$planted'" ;;
    esac
    for account in root "$third"; do
      started=$(date +%s)
      answer=$(visit "$account" "x$kind")
      [ $(( $(date +%s) - started )) -le 3 ] || fail "$kind as $place: the visit of $account took too long"
      [ "$answer" = spooled ] || fail "$kind as $place: the visit of $account answered '$answer'"
      grep -q "cannot be written" "$work/err" || fail "$kind as $place, $account: no message"
      cmp -s "$work/target" "$work/target.before" || fail "$kind as $place: $account changed the target"
    done
    if [ "$place" = register ]; then
      timeout 10 "$tool" --file "$register" >"$work/out" 2>"$work/tool-err"
      code=$?
      [ "$code" -eq 2 ] || fail "$kind as register: the tool as root exited $code"
      timeout 10 "$tool" --html - --file "$register" >"$work/page" 2>>"$work/tool-err"
      ! grep -q "root:x:0:0" "$work/out" "$work/page" || fail "$kind as register: the tool printed the target"
      [ -s "$work/tool-err" ] || fail "$kind as register: the tool said nothing"
    fi
    [ "$kind" = hardlink ] && [ "$(cat "$profile/mine")" != planted ] && fail "the hard link's file changed"
    rm -f "$profile/mine" "$planted"
    # The spools hold the learners for later; they are this test's to clear.
    rm -rf "$work/home/root/.local" "$work/home/$third/.local"
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "restored register repaired and its learner kept; planted links, FIFOs and hard links refused"
