#!/bin/sh
# Serves FOLDER/package over SFTP from an sshd of its own on 127.0.0.1, mounts it with sshfs at
# FOLDER/mnt and runs the command there. Meant to run in network and mount namespaces of its own
# (unshare -m -n), so that neither the server nor the mount is seen outside. Writes the server's
# process number to FOLDER/sshd.pid and the command's to FOLDER/command.pid; once the command
# ends, everything it started goes.
# Usage: stalling_share.sh FOLDER COMMAND...
set -u
folder=$1
shift
command=
sshfs=
# The server may still be stopped: the command, the file system and the server go without
# being waited on, then the mount.
cleanup() {
  [ -n "$command" ] && kill -9 "$command" 2>/dev/null
  [ -n "$sshfs" ] && kill -9 "$sshfs" 2>/dev/null
  umount -l "$folder/mnt" 2>/dev/null
  # Everything else in this network namespace is the server's (its listener, the session for
  # the mount and that session's own child, possibly stopped: SIGKILL ends those too).
  own_namespace=$(readlink /proc/$$/ns/net)
  # Never outside a namespace of its own, where "everything else" would be the whole machine.
  [ "$own_namespace" = "$(readlink /proc/1/ns/net)" ] && return
  for entry in /proc/[0-9]*; do
    pid=${entry#/proc/}
    [ "$pid" = "$$" ] && continue
    [ "$(readlink "$entry/ns/net" 2>/dev/null)" = "$own_namespace" ] && kill -9 "$pid" 2>/dev/null
  done
}
trap cleanup EXIT
trap 'exit 1' INT TERM
ip link set lo up || exit 1
ssh-keygen -q -t ed25519 -N '' -f "$folder/host_key" || exit 1
ssh-keygen -q -t ed25519 -N '' -f "$folder/user_key" || exit 1
cp "$folder/user_key.pub" "$folder/authorized_keys"
cat >"$folder/sshd_config" <<CONFIG
Port 2222
ListenAddress 127.0.0.1
HostKey $folder/host_key
AuthorizedKeysFile $folder/authorized_keys
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
PidFile $folder/sshd.pid
Subsystem sftp internal-sftp
CONFIG
# The server's own folder; a private /run keeps it out of the machine's.
mount -t tmpfs none /run && mkdir -p /run/sshd || exit 1
/usr/sbin/sshd -f "$folder/sshd_config" -E "$folder/sshd.log" || exit 1
mkdir -p "$folder/mnt"
sshfs -f -o "IdentityFile=$folder/user_key,StrictHostKeyChecking=no" \
  -o "UserKnownHostsFile=/dev/null,port=2222,LogLevel=ERROR" \
  "root@127.0.0.1:$folder/package" "$folder/mnt" &
sshfs=$!
tries=0
until mountpoint -q "$folder/mnt"; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || { echo "stalling_share: no mount" >&2; exit 1; }
  sleep 0.1
done
(cd "$folder/mnt" && exec "$@") &
command=$!
echo "$command" >"$folder/command.pid"
wait "$command"
status=$?
command=
exit "$status"
