#!/bin/bash
# Runs register_bench with the register on an sshfs mount of a local sshd, served inside mount
# and network namespaces of this script's own (the index's copy stays on the local disk).
#   bench/register_bench_share.sh build/release/bench/register_bench [benchmark options]
set -u
here=$(cd "$(dirname "$0")" && pwd)
bench=$(realpath "$1")
shift
. "$here/../tests/learner/support/lab_shares.sh"
missing=$(lab_missing_tools sshfs /usr/sbin/sshd fusermount3 unshare)
[ -n "$missing" ] && { echo "cannot serve a share, missing:$missing" >&2; exit 77; }
lab_enter_namespace "$bench" "$@" || exit 1
trap lab_cleanup EXIT
lab_setup || exit 1
account="vkbench$$"
lab_accounts "$account" || exit 1
chown "$account:" "$lab_work/export"
lab_start_sshd || exit 1
lab_mount_sshfs "$account" "$lab_work/mnt" || exit 1
VONKEL_BENCH_REGISTER_FOLDER="$lab_work/mnt" "$bench" "$@"
