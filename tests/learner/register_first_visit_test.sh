#!/bin/sh
# The first visits of a new machine: no documents folder and no register yet, and two real
# accounts start at once, first both with umask 077, then both with umask 022, many times over.
# Every learner of both must be recorded, and the folder must be open to every account.
# Usage: register_first_visit_test.sh HELPER VONKEL_REGISTER [ROUNDS]
set -u
helper=$1
tool=$2
rounds=${3:-15}

if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null; then
  echo "SKIP: needs root, useradd and setpriv to run as two real accounts"
  exit 77
fi
first=vkfv$$a
second=vkfv$$b
profile=$(mktemp -d /tmp/vonkel-first-visit.XXXXXX) || exit 1
cleanup() {
  userdel "$first" 2>/dev/null
  userdel "$second" 2>/dev/null
  rm -rf "$profile"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
useradd --no-create-home --shell /usr/sbin/nologin "$first" || exit 1
useradd --no-create-home --shell /usr/sbin/nologin "$second" || exit 1
# As the .deb leaves /var/lib/vonkel: open to all, sticky.
chmod 1777 "$profile"

failures=0
for mask in 077 022; do
  round=0
  while [ "$round" -lt "$rounds" ]; do
    round=$((round + 1))
    rm -rf "$profile/documents"
    for account in "$first" "$second"; do
      ALLUSERSPROFILE="$profile" setpriv --reuid="$account" --regid="$(id -g "$account")" \
        --init-groups --inh-caps=-all sh -c "umask $mask; exec \"\$@\"" sh \
        "$helper" register-many "$account-" 5 >/dev/null 2>"$profile/$account.err" &
    done
    wait
    kept=$("$tool" --csv --no-bom --file "$profile/documents/gr01_students.dat" | tail -n +2 | wc -l)
    mode=$(stat -c %a "$profile/documents")
    if [ "$kept" -ne 10 ] || [ "$mode" != 1777 ]; then
      echo "FAIL: umask $mask, round $round: $kept of 10 learners kept, folder mode $mode"
      cat "$profile/$first.err" "$profile/$second.err"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "first visits under umask 077 and 022: every learner of both accounts recorded, $rounds rounds each"
