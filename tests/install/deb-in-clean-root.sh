#!/usr/bin/env bash
# Builds the .deb and installs it with apt into a clean Debian 12 root (debootstrap, minbase),
# so its Depends are resolved as on a fresh machine. Then checks there: the files, the
# libraries, the register folder's mode, the desktop entry, that the menu started as the
# entry's Exec says shows its window on a virtual display and closes on SIGTERM, and that a
# purge removes the package again.
#
# The clean root and apt's downloads are kept under build/install-test/, so a second run skips
# debootstrap and the downloads; each run installs into a fresh overlay over that root.
# Needs root, debootstrap, Xvfb, xdotool and desktop-file-validate on this machine.
# Usage: deb-in-clean-root.sh [BUILD_DIR]   (default: build/package)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="$repo/build/install-test"

if [ "$(id -u)" -ne 0 ]; then
  echo "deb-in-clean-root: needs root (debootstrap, chroot, mounts)" >&2
  exit 2
fi
for tool in debootstrap Xvfb xdotool desktop-file-validate dpkg-buildpackage dh unshare; do
  command -v "$tool" >/dev/null || { echo "deb-in-clean-root: $tool not found" >&2; exit 2; }
done
# Every mount below lives in a private mount namespace, so it is gone when the script ends,
# however it ends.
if [ -z "${VONKEL_PRIVATE_MOUNTS:-}" ]; then
  export VONKEL_PRIVATE_MOUNTS=1
  exec unshare --mount --propagation private "$0" "$@"
fi

build="${1:-$repo/build/package}"
base="$cache/bookworm-minbase"
run="$cache/run"
root="$run/root"
mkdir -p "$cache"

started=$(date +%s.%N)
phase_started=$started
timings=()
phase_done() {
  local now
  now=$(date +%s.%N)
  timings+=("$(awk -v a="$phase_started" -v b="$now" -v name="$1" \
    'BEGIN { printf "%-30s %6.1f s", name, b - a }')")
  phase_started=$now
}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

xvfb=""
menu=""
cleanup() {
  if [ -n "$menu" ] && kill -0 "$menu" 2>/dev/null; then kill -KILL "$menu"; fi
  if [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null; then kill "$xvfb"; fi
}
trap cleanup EXIT

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }

# 1. The .deb, built from debian/ by packaging/linux/build-deb.sh.
changes="$("$repo/packaging/linux/build-deb.sh" "$build")"
deb="$(ls "$(dirname "$changes")"/vonkel_*.deb)"
echo "package: $deb"
phase_done "build the .deb"

# 2. The clean root, made once. Its apt sources are this machine's (same mirror and suites).
mirror() {
  local sources=/etc/apt/sources.list.d/debian.sources
  if [ -f "$sources" ]; then
    awk '/^URIs:/ { print $2; exit }' "$sources"
  else
    awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null
  fi
}
if [ ! -d "$base" ]; then
  url="$(mirror)"
  url="${url:-http://deb.debian.org/debian}"
  echo "making a clean Debian 12 root from $url (once)"
  rm -rf "$base.partial" "$cache/apt-lists.stamp"
  debootstrap --variant=minbase bookworm "$base.partial" "$url" >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log" >&2; exit 1; }
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    cp /etc/apt/sources.list.d/debian.sources "$base.partial/etc/apt/sources.list.d/"
    rm -f "$base.partial/etc/apt/sources.list"
  fi
  mv "$base.partial" "$base"
  phase_done "debootstrap (first run only)"
fi
# The package lists are fetched when the root is new and again once they are a week old.
lists_stamp="$cache/apt-lists.stamp"
if [ ! -f "$lists_stamp" ] || [ -n "$(find "$lists_stamp" -mtime +6)" ]; then
  cp /etc/resolv.conf "$base/etc/resolv.conf"
  mount --rbind /dev "$base/dev"
  chroot "$base" apt-get update -qq
  umount -l "$base/dev"
  touch "$lists_stamp"
  phase_done "apt-get update of the root"
fi

# 3. A fresh root for this run: an overlay over the clean one, or a copy where overlays fail.
rm -rf "$run"
mkdir -p "$run/upper" "$run/work" "$root" "$cache/apt-archives/partial"
if ! mount -t overlay overlay -o "lowerdir=$base,upperdir=$run/upper,workdir=$run/work" "$root" \
  2>/dev/null; then
  cp -a "$base/." "$root/"
fi
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives"
mkdir -p /tmp/.X11-unix
chmod 1777 /tmp/.X11-unix
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" 2>/dev/null ||
  { mkdir -p "$root/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
phase_done "prepare a fresh root"

# 4. Install with apt, which resolves the Depends.
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" \
  >"$run/apt-install.log" 2>&1 || { tail -30 "$run/apt-install.log" >&2; exit 1; }
phase_done "apt-get install the .deb"

# 5. What is installed.
# shellcheck disable=SC2016  # dpkg-query's own field syntax
in_root dpkg-query -W -f='${Status}\n' vonkel | grep -qx 'install ok installed' ||
  fail "dpkg does not list vonkel as installed"
listed="$(in_root dpkg -L vonkel)"
for path in /usr/libexec/vonkel/vonkel /usr/bin/vonkel-register /usr/bin/vonkel-start \
  /usr/libexec/vonkel/vonkel-standin /usr/share/xsessions/vonkel.desktop \
  /usr/share/doc/vonkel/copyright /usr/share/man/man1/vonkel-start.1.gz /usr/share/applications/vonkel.desktop \
  /usr/share/icons/hicolor/48x48/apps/vonkel.png /usr/share/icons/hicolor/scalable/apps/vonkel.svg \
  /usr/share/vonkel/demo/Music/vonkel.mid /usr/share/vonkel/demo/Sounds-afr/m1.wav \
  /usr/share/vonkel/demo/denke/letterassos.exe /usr/share/vonkel/demo/report/report.exe; do
  # The demo's programs are the postinst's links, not the package's files.
  case "$path" in
    */demo/*.exe) [ -L "$root$path" ] || fail "$path is not a link to the stand-in" ;;
    *) grep -qx "$path" <<<"$listed" || fail "the package does not hold $path" ;;
  esac
  [ -e "$root$path" ] || fail "$path is not on disk (or is a broken link)"
done
for program in /usr/libexec/vonkel/vonkel /usr/bin/vonkel-register /usr/libexec/vonkel/vonkel-standin; do
  missing="$(in_root ldd "$program" | grep 'not found' || true)"
  [ -z "$missing" ] || fail "$program lacks libraries: $missing"
done
# The sound loads these only when it first plays, so ldd cannot vouch for them.
known_libraries="$(in_root ldconfig -p)"
for library in libSDL2-2.0.so.0 libfluidsynth.so.3; do
  grep -q "$library" <<<"$known_libraries" ||
    fail "$library, loaded for the sound, is not installed"
done
[ -f "$root/usr/share/sounds/sf2/TimGM6mb.sf2" ] || fail "the SoundFont was not installed"
in_root vonkel-register --help >/dev/null || fail "vonkel-register does not run"
mode="$(stat -c %a "$root/var/lib/vonkel" 2>/dev/null || echo none)"
[ "$mode" = 1777 ] || fail "/var/lib/vonkel has mode $mode, expected 1777"
mode="$(stat -c %a "$root/var/lib/vonkel/documents" 2>/dev/null || echo none)"
[ "$mode" = 1777 ] || fail "/var/lib/vonkel/documents has mode $mode, expected 1777"
desktop="$root/usr/share/applications/vonkel.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects vonkel.desktop"
phase_done "check the files"

# 6. Start the menu as the desktop entry says, as an ordinary user, on a virtual display.
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
  number=$((number + 1))
done
Xvfb ":$number" -screen 0 800x600x24 -nolisten tcp >"$run/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do
  [ -S "/tmp/.X11-unix/X$number" ] && break
  sleep 0.05
done
in_root useradd --create-home learner
# Field codes (%f, %U ...) stand for files handed over by the desktop; there are none here.
exec_line="$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[a-zA-Z]//g')"
echo "starting the menu with Exec=$exec_line"
chroot --userspec=learner:learner "$root" /usr/bin/env -i HOME=/home/learner USER=learner \
  PATH=/usr/local/bin:/usr/bin:/bin DISPLAY=":$number" SDL_AUDIODRIVER=dummy \
  sh -c "cd && exec $exec_line" >"$run/menu.log" 2>&1 &
menu=$!
window=""
for _ in $(seq 1 200); do
  window="$(DISPLAY=":$number" xdotool search --onlyvisible --name "Vonkel" 2>/dev/null |
    head -1 || true)"
  [ -n "$window" ] && break
  kill -0 "$menu" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  fail "no window named Vonkel appeared"
  cat "$run/menu.log" >&2
else
  phase_done "start the menu, see its window"
  echo "window $window: \"$(DISPLAY=":$number" xdotool getwindowname "$window")\""
  owner="$(DISPLAY=":$number" xdotool getwindowpid "$window" 2>/dev/null || echo unknown)"
  [ "$owner" = "$menu" ] || fail "the window belongs to process $owner, not the menu ($menu)"
  folder="$(readlink "/proc/$menu/cwd" || true)"
  [ "$folder" = "$root/usr/share/vonkel/demo" ] ||
    fail "the menu runs in $folder, not in the demo package"
  # After the opening animation, a picture of the screen for whoever looks into a failure.
  sleep 3
  if command -v import >/dev/null; then
    import -display ":$number" -window root "$run/menu.png" && echo "screenshot: $run/menu.png"
  fi
  phase_done "wait 3 s, take a screenshot"
  kill -TERM "$menu"
  status=timeout
  for _ in $(seq 1 100); do
    if ! kill -0 "$menu" 2>/dev/null; then
      status=0
      wait "$menu" || status=$?
      break
    fi
    sleep 0.1
  done
  menu=""
  [ "$status" = 0 ] || fail "the menu ended with status $status after SIGTERM"
  [ -z "$(DISPLAY=":$number" xdotool search --name "Vonkel" 2>/dev/null)" ] ||
    fail "a Vonkel window is still there after the menu ended"
  phase_done "close the menu"
fi
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
xvfb=""

# 7. Removing: a purge takes the files away, and the register folder when nothing is in it.
in_root apt-get purge -y -q vonkel >"$run/apt-purge.log" 2>&1 ||
  { tail -20 "$run/apt-purge.log" >&2; fail "apt-get purge vonkel failed"; }
for path in /usr/libexec/vonkel /usr/share/vonkel /usr/share/applications/vonkel.desktop; do
  [ ! -e "$root$path" ] || fail "$path is left after the purge"
done
if [ -d "$root/var/lib/vonkel" ] && [ -z "$(ls -A "$root/var/lib/vonkel")" ]; then
  fail "the empty /var/lib/vonkel is left after the purge"
fi
phase_done "purge the package"

printf '%s\n' "${timings[@]}"
awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%-30s %6.1f s\n", "total", b - a }'
if [ "$failures" -ne 0 ]; then
  echo "deb-in-clean-root: $failures check(s) failed" >&2
  exit 1
fi
echo "deb-in-clean-root: the package installs, starts and goes in a clean Debian 12 root"
