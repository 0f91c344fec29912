#!/bin/sh
# Two real accounts, each with a umask that keeps its files private, share one register in a
# world-writable folder with the sticky bit (as /var/lib/vonkel is): both register a learner,
# and each counts a result for the other's learner. Needs root to make the accounts.
# Usage: register_accounts_test.sh HELPER VONKEL_REGISTER
set -u
helper=$1
tool=$2

if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null; then
  echo "SKIP: needs root, useradd and setpriv to run as two real accounts"
  exit 77
fi

first=vkreg$$a
second=vkreg$$b
profile=$(mktemp -d /tmp/vonkel-accounts.XXXXXX) || exit 1
cleanup() {
  userdel "$first" 2>/dev/null
  userdel "$second" 2>/dev/null
  rm -rf "$profile"
}
trap cleanup EXIT
useradd --no-create-home --shell /usr/sbin/nologin "$first" || exit 1
useradd --no-create-home --shell /usr/sbin/nologin "$second" || exit 1

chmod 755 "$profile"
mkdir -m 1777 "$profile/documents"
register="$profile/documents/gr01_students.dat"
export ALLUSERSPROFILE="$profile"

failures=0
# as ACCOUNT EXPECTED COMMAND...: runs the helper as ACCOUNT with umask 077 and checks its answer.
as() {
  account=$1
  expected=$2
  shift 2
  answer=$(setpriv --reuid="$account" --regid="$(id -g "$account")" --init-groups \
    --inh-caps=-all sh -c 'umask 077; exec "$@"' sh "$helper" "$@")
  if [ "$answer" != "$expected" ]; then
    echo "FAIL: $account: $* gave '$answer', expected '$expected'"
    failures=$((failures + 1))
  fi
}

as "$first" 1 record 1 1 anna
mode=$(stat -c %a "$register")
owner=$(stat -c %U "$register")
[ "$mode" = 666 ] || { echo "FAIL: the new register has mode $mode, not 666"; failures=$((failures + 1)); }
[ "$owner" = "$first" ] || { echo "FAIL: the register belongs to $owner"; failures=$((failures + 1)); }

as "$second" 2 record 1 1 bob
as "$second" 2 record 4 2 anna   # a result for the first account's learner
as "$first" 2 record 5 3 bob     # and one for the second account's learner
as "$first" 2 find bob
as "$second" 1 find anna

# Both records, each with the other account's result counted.
csv=$("$tool" --csv --no-bom --file "$register") || { echo "FAIL: $tool failed"; exit 1; }
fields() { echo "$csv" | awk -F, -v name="$1" -v columns="$2" '
  $3 == name { n = split(columns, c, " "); out = ""; for (i = 1; i <= n; i++) out = out $c[i] " "; print out }'; }
# Activity k's last column is CSV field 6 + 6(k-1) and its column c the c-th field after it:
# activity 1, column 1 is field 7; activity 4, column 2 field 26; activity 5, column 3 field 33.
[ "$(fields anna '2 7 26')" = "1 1 1 " ] || { echo "FAIL: anna's record: $(fields anna '2 7 26')"; failures=$((failures + 1)); }
[ "$(fields bob '2 7 33')" = "2 1 1 " ] || { echo "FAIL: bob's record: $(fields bob '2 7 33')"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$csv"
  exit 1
fi
echo "two accounts share the register: both learners registered, both results counted"
