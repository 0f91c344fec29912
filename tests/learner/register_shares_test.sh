#!/bin/bash
# Two lab computers on one file server: two real accounts, each with its own FUSE mount of one
# server folder (sshfs to a local sshd, SMB through smbnetfs to a local smbd), register COUNT
# new learners each at the same time. Every learner must be in the register once, with unique
# numbers, every record whole. With "stall", the server is stopped (SIGSTOP) for 10 s in the
# middle. Kernel CIFS and NFS are not offered on these machines; they are reported as skipped.
# Usage: register_shares_test.sh HELPER VONKEL_REGISTER COUNT [stall] [sshfs|smb]...
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/support/lab_shares.sh"

if [ "$(id -u)" -ne 0 ]; then echo "SKIP: needs root to make accounts, servers and mounts"; exit 77; fi
missing=$(lab_missing_tools useradd setpriv unshare ip sshfs smbnetfs smbd smbpasswd ssh-keygen fusermount3)
[ -x /usr/sbin/sshd ] || missing="$missing sshd"
if [ -n "$missing" ]; then echo "SKIP: missing:$missing (tools/install-deps.sh installs them)"; exit 77; fi
[ -e /dev/fuse ] || { echo "SKIP: no /dev/fuse"; exit 77; }
lab_enter_namespace "$@" || { echo "SKIP: cannot make a network namespace"; exit 77; }

helper=$1 tool=$2 count=$3
shift 3
stall=no
[ "${1:-}" = stall ] && { stall=yes; shift; }
kinds=${*:-sshfs smb}

grep -qw cifs /proc/filesystems || echo "SKIP part: kernel CIFS is not offered by this kernel"
grep -qw nfs /proc/filesystems || echo "SKIP part: kernel NFS is not offered by this kernel"

lab_setup || exit 1
trap lab_cleanup EXIT
trap 'exit 1' INT TERM
first=vks$$a second=vks$$b
lab_accounts "$first" "$second" || exit 1
# The documents folder as the package's maintainer scripts make it.
mkdir -m 1777 "$lab_work/export/documents"
chmod 1777 "$lab_work/export/documents"

failures=0
count_extra=0
# visit ACCOUNT TOP NAME: one visit of the menu's register code (the keeper, as the name
# screen uses it) with the account's own spool.
visit() {
  ALLUSERSPROFILE="$2" HOME="$lab_work/home/$1" timeout 20 setpriv --reuid="$1" \
    --regid="$(id -g "$1")" --init-groups --inh-caps=-all "$helper" visit "$3" 2>/dev/null
}
# run_pair KIND TOP_A TOP_B: both accounts register at once, each through its own mount.
run_pair() {
  local kind=$1 top_a=$2 top_b=$3 account top out started stalled_at pid
  rm -f "$lab_work/export/documents/"gr01_students.dat*
  started=$(date +%s.%N)
  for account in "$first" "$second"; do
    [ "$account" = "$first" ] && top=$top_a || top=$top_b
    out="$lab_work/$kind-$account"
    ALLUSERSPROFILE="$top" HOME="$lab_work/home/$account" setpriv --reuid="$account" \
      --regid="$(id -g "$account")" --init-groups --inh-caps=-all \
      sh -c 'umask 022; exec "$@"' sh "$helper" register-many "$account-" "$count" \
      >"$out.out" 2>"$out.err" &
    eval "pid_$account=$!"
  done
  if [ "$stall" = yes ]; then
    # Stop the server once both have registered some learners, for 10 s.
    while [ "$(stat -c %s "$lab_work/export/documents/gr01_students.dat" 2>/dev/null || echo 0)" -lt $((372 * count / 2)) ]; do
      sleep 0.05
    done
    stalled_at=$(lab_server_pids)
    for pid in $stalled_at; do kill -STOP "$pid" 2>/dev/null; done
    sleep 2
    # A child's visit during the stall: the name screen's wait for the register is bounded,
    # and the learner is kept for later.
    # Its process may stay until the server resumes (a thread waits in the kernel), so the
    # answer is read from a file, not from the process's end.
    local visit_started visit_answer visit_pid tries=0
    visit_started=$(date +%s%N)
    visit "$first" "$top_a" stalled >"$lab_work/visit.out" &
    visit_pid=$!
    while ! grep -q . "$lab_work/visit.out" && [ "$tries" -lt 300 ]; do
      sleep 0.01
      tries=$((tries + 1))
    done
    freeze_ms=$(( ($(date +%s%N) - visit_started) / 1000000 ))
    visit_answer=$(head -1 "$lab_work/visit.out")
    sleep 8
    for pid in $stalled_at; do kill -CONT "$pid" 2>/dev/null; done
  fi
  eval "wait \$pid_$first"
  eval "wait \$pid_$second"
  if [ "$stall" = yes ]; then
    wait "$visit_pid"
    # The next visit after the stall writes the spooled learner, then its own.
    local after_answer
    after_answer=$(visit "$first" "$top_a" after)
    echo "FIGURES $kind stall: the visit during the stall answered '$visit_answer' after" \
      "$freeze_ms ms; the visit after it '$after_answer'"
    if [ "$freeze_ms" -gt 1500 ] || [ "$visit_answer" != spooled ] || [ "$after_answer" != registered ]; then
      echo "FAIL: $kind: the name screen's registration waited $freeze_ms ms during the stall"
      failures=$((failures + 1))
    fi
    count_extra=2
  fi
  local seconds
  seconds=$(echo "$(date +%s.%N) - $started" | bc)
  check_register "$kind" "$seconds"
}

check_register() {
  local kind=$1 seconds=$2 csv reported tried kept lost duplicates
  reported=$(( $(cat "$lab_work/$kind-$first.out" 2>/dev/null || echo "$count") + \
               $(cat "$lab_work/$kind-$second.out" 2>/dev/null || echo "$count") ))
  csv=$("$tool" --csv --no-bom --file "$lab_work/export/documents/gr01_students.dat")
  local status=$?
  tried=$((2 * count))
  kept=$(echo "$csv" | tail -n +2 | cut -d, -f3 | sort -u | grep -c -e "^$first-" -e "^$second-")
  if [ "$count_extra" -gt 0 ]; then
    echo "$csv" | cut -d, -f3 | grep -qx stalled || { echo "FAIL: $kind: the learner of the stalled visit is lost"; failures=$((failures + 1)); }
    echo "$csv" | cut -d, -f3 | grep -qx after || { echo "FAIL: $kind: the learner of the visit after the stall is lost"; failures=$((failures + 1)); }
  fi
  lost=$((tried - kept))
  duplicates=$(echo "$csv" | tail -n +2 | cut -d, -f2 | sort | uniq -d | wc -l)
  local records
  records=$(echo "$csv" | tail -n +2 | wc -l)
  echo "FIGURES $kind stall=$stall: tried $tried kept $kept lost $lost duplicate-numbers $duplicates" \
    "records $records calls-failed $reported seconds $seconds"
  if [ "$status" -ne 0 ] || [ "$lost" -ne 0 ] || [ "$duplicates" -ne 0 ] ||
     [ "$records" -ne $((tried + count_extra)) ]; then
    echo "FAIL: $kind: the register lost or doubled learners (tool exit $status)"
    head -5 "$lab_work/$kind-$first.err" "$lab_work/$kind-$second.err"
    failures=$((failures + 1))
  fi
}

for kind in $kinds; do
  case $kind in
    sshfs)
      lab_start_sshd || { echo "FAIL: sshd did not start"; exit 1; }
      lab_mount_sshfs "$first" "$lab_work/mnt-ssh-a" || { echo "FAIL: sshfs mount"; exit 1; }
      lab_mount_sshfs "$second" "$lab_work/mnt-ssh-b" || { echo "FAIL: sshfs mount"; exit 1; }
      run_pair sshfs "$lab_work/mnt-ssh-a" "$lab_work/mnt-ssh-b"
      ;;
    smb)
      lab_start_smbd || { echo "FAIL: smbd did not start"; exit 1; }
      lab_mount_smbnetfs "$first" "$lab_work/mnt-smb-a" || { echo "FAIL: smbnetfs mount"; exit 1; }
      lab_mount_smbnetfs "$second" "$lab_work/mnt-smb-b" || { echo "FAIL: smbnetfs mount"; exit 1; }
      run_pair smb "$lab_work/mnt-smb-a/127.0.0.1/lab" "$lab_work/mnt-smb-b/127.0.0.1/lab"
      ;;
  esac
done
[ "$failures" -eq 0 ] || exit 1
echo "every learner registered once on every share"
