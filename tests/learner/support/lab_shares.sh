# Shares as a school's file server offers them, built on this machine for a test: an sshd
# that sshfs mounts and an smbd that smbnetfs mounts, each account with a mount of its own (as
# two lab computers would have). Source it from a bash script that runs as root inside a mount
# and network namespace of its own (lab_enter_namespace); everything lives under $lab_work.
# Functions: lab_enter_namespace, lab_accounts, lab_start_sshd, lab_mount_sshfs,
# lab_start_smbd, lab_mount_smbnetfs, lab_server_pids, lab_cleanup.

lab_missing_tools() {
  local tool missing=
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"; done
  echo "$missing"
}

# Re-runs the calling script in namespaces of its own, once.
lab_enter_namespace() {
  if [ -z "${LAB_IN_NAMESPACE:-}" ]; then
    LAB_IN_NAMESPACE=1 exec unshare --mount --net --propagation private bash "$0" "$@"
  fi
  ip link set lo up || return 1
}

lab_work=
lab_accounts_made=
lab_mounts=
lab_daemons=
lab_clients=

lab_cleanup() {
  local mount pid
  for pid in $(lab_server_pids); do kill -CONT "$pid" 2>/dev/null; done
  for mount in $lab_mounts; do
    fusermount3 -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null
  done
  for pid in $lab_daemons $lab_clients; do kill -TERM "$pid" 2>/dev/null; done
  sleep 0.2
  for pid in $lab_daemons $lab_clients; do kill -KILL "$pid" 2>/dev/null; done
  for account in $lab_accounts_made; do userdel -f "$account" 2>/dev/null; done
  [ -n "$lab_work" ] && rm -rf "$lab_work"
}

# lab_accounts NAME...: real accounts with a shell that sshd accepts, deleted by lab_cleanup.
lab_accounts() {
  local account
  for account in "$@"; do
    useradd --no-create-home --home-dir "$lab_work/home/$account" --shell /bin/sh "$account" ||
      return 1
    lab_accounts_made="$lab_accounts_made $account"
    usermod -p '*' "$account" || return 1  # no password, yet not locked: sshd takes its key
    mkdir -p "$lab_work/home/$account"
    chown "$account:" "$lab_work/home/$account"
    chmod 700 "$lab_work/home/$account"
  done
}

lab_setup() {
  lab_work=$(mktemp -d /tmp/vonkel-lab.XXXXXX) || return 1
  chmod 755 "$lab_work"
  mkdir -p "$lab_work/export" "$lab_work/home"
  chmod 755 "$lab_work/export"
}

# All processes of the servers: the listeners and every process under them (sshd serves a
# client two levels down).
lab_server_pids() {
  local pid queue=$lab_daemons
  while [ -n "$queue" ]; do
    set -- $queue
    pid=$1
    shift
    queue="$* $(pgrep -P "$pid" 2>/dev/null | tr '\n' ' ')"
    queue=$(echo $queue)
    echo "$pid"
  done
}

lab_start_sshd() {
  local ssh="$lab_work/ssh"
  mkdir -p "$ssh/keys" /run/sshd
  ssh-keygen -q -t ed25519 -N '' -f "$ssh/host_key" || return 1
  cat > "$ssh/sshd_config" <<CONFIG
Port 22
ListenAddress 127.0.0.1
HostKey $ssh/host_key
PidFile $ssh/sshd.pid
AuthorizedKeysFile $ssh/keys/%u
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
Subsystem sftp internal-sftp
CONFIG
  setsid /usr/sbin/sshd -D -e -f "$ssh/sshd_config" 2>"$ssh/log" &
  lab_daemons="$lab_daemons $!"
  local tries=0
  while ! (exec 3<>/dev/tcp/127.0.0.1/22) 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && { cat "$ssh/log"; return 1; }
    sleep 0.05
  done
}

# lab_mount_sshfs ACCOUNT MOUNTPOINT: the export, as ACCOUNT sees it on the server.
lab_mount_sshfs() {
  local account=$1 mount=$2 ssh="$lab_work/ssh"
  [ -f "$ssh/client_$account" ] || {
    ssh-keygen -q -t ed25519 -N '' -f "$ssh/client_$account" || return 1
    cp "$ssh/client_$account.pub" "$ssh/keys/$account"
    chmod 644 "$ssh/keys/$account"
  }
  mkdir -p "$mount"
  sshfs -o allow_other,IdentityFile="$ssh/client_$account",StrictHostKeyChecking=no \
    -o UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR \
    "$account@127.0.0.1:$lab_work/export" "$mount" || return 1
  lab_mounts="$lab_mounts $mount"
}

lab_start_smbd() {
  local smb="$lab_work/smb"
  mkdir -p "$smb/private" "$smb/lock" "$smb/state" "$smb/cache" "$smb/pid" "$smb/ncalrpc"
  cat > "$smb/smb.conf" <<CONFIG
[global]
  interfaces = lo
  bind interfaces only = yes
  smb ports = 445
  server role = standalone server
  private dir = $smb/private
  lock directory = $smb/lock
  state directory = $smb/state
  cache directory = $smb/cache
  pid directory = $smb/pid
  ncalrpc dir = $smb/ncalrpc
  log file = $smb/log.%m
  passdb backend = tdbsam:$smb/private/passdb.tdb
  load printers = no
  disable spoolss = yes
  map to guest = never
[lab]
  path = $lab_work/export
  read only = no
  create mask = 0666
  force create mode = 0666
  directory mask = 0777
CONFIG
  setsid smbd --foreground --no-process-group -s "$smb/smb.conf" >"$smb/out" 2>&1 &
  lab_daemons="$lab_daemons $!"
  local tries=0
  while ! (exec 3<>/dev/tcp/127.0.0.1/445) 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -gt 200 ] && { cat "$smb/out"; return 1; }
    sleep 0.05
  done
}

# lab_mount_smbnetfs ACCOUNT MOUNTPOINT: prints the folder of the share inside the mount.
lab_mount_smbnetfs() {
  local account=$1 mount=$2
  local smb="$lab_work/smb" home="$lab_work/smbnetfs/$1"
  printf 'secret%s\nsecret%s\n' "$account" "$account" |
    smbpasswd -c "$smb/smb.conf" -s -a "$account" >/dev/null || return 1
  mkdir -p "$home/.smb" "$mount"
  printf '[global]\n  client min protocol = SMB2\n' > "$home/.smb/smb.conf"
  cat > "$home/.smb/smbnetfs.conf" <<CONFIG
auth "127.0.0.1" "$account" "secret$account"
host "127.0.0.1" visible=true
CONFIG
  chmod 600 "$home/.smb/smbnetfs.conf"
  # It stays in the foreground; unmounting ends it.
  HOME="$home" setsid smbnetfs "$mount" -o allow_other >"$home/log" 2>&1 &
  lab_clients="$lab_clients $!"
  lab_mounts="$lab_mounts $mount"
  local tries=0
  while [ ! -d "$mount/127.0.0.1/lab" ]; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && return 1
    sleep 0.1
  done
}
