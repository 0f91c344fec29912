#!/usr/bin/env bash
# Measures the menu against a trivial X client (xlogo) on the same virtual display, before and
# after the changes since a reference commit, and prints one table: time to the first painted
# frame, when the door opens, memory at the door screen with and without a Music folder, and
# CPU use per thread while the door screen idles; then the learner register's benchmark.
# The music's idle cost is measured twice for "after": the first time its tracks play (each is
# synthesised until its rendering is ready) and once all have been rendered. Memory counts the
# menu and its guardian process. Then, for "after" only, the menu enlarged to fill larger
# screens (1920x1080, 3840x2160) against 800x600: the first frame, the opening animation's steps
# and the idle CPU of the menu and of the X server, which does the enlarging.
#
# Usage: bench/run-benchmarks.sh [REFERENCE_COMMIT]   (default c13a132)
#   BENCH_BEFORE_DIR   a source tree of the reference to build and measure as "before"
#                      (default: build/bench-before/src, exported from git when missing)
#   BENCH_IDLE_SECONDS how long idle CPU is measured (default 60)
#   BENCH_STARTS       starts per program for the first-frame median (default 5)
#   BENCH_SCREENS      the screen sizes of the scaling figures (default "800x600 1920x1080
#                      3840x2160"; empty to leave them out)
# Figures vary with the machine's load: compare each with xlogo's from the same run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
reference="${1:-c13a132}"
idle_seconds="${BENCH_IDLE_SECONDS:-60}"
starts="${BENCH_STARTS:-5}"
screens="${BENCH_SCREENS-800x600 1920x1080 3840x2160}"

# The reference commit may need more than today's build (SDL2_mixer, for one).
tools/install-deps.sh bench
cmake --preset release >/dev/null
nice cmake --build --preset release --target vonkel frame_probe register_bench \
  render_music_ahead >/dev/null
after_bin="$root/build/release/vonkel"
probe="$root/build/release/bench/frame_probe"

before_src="${BENCH_BEFORE_DIR:-$root/build/bench-before/src}"
if [ ! -f "$before_src/CMakeLists.txt" ]; then
  mkdir -p "$before_src"
  git -C "$root" archive "$reference" | tar -x -C "$before_src"
fi
(cd "$before_src" && cmake --preset release >/dev/null &&
  nice cmake --build --preset release --target vonkel >/dev/null)
before_bin="$before_src/build/release/vonkel"

# The package with its music, and the same without a Music folder.
tools/demo-package/make-demo-package.sh "$root/demo" >/dev/null
silent="$root/build/bench-silent-package"
rm -rf "$silent"
cp -a "$root/demo" "$silent"
rm -rf "$silent/Music"
work="$(mktemp -d)"

pids=""
# shellcheck disable=SC2086
trap 'tools/xsession/stop-virtual-desktop.sh $pids; rm -rf "$work"' EXIT
read -r display pids < <(tools/xsession/start-virtual-desktop.sh)
export DISPLAY="$display" SDL_AUDIODRIVER=dummy ALLUSERSPROFILE="$work/shared"
mkdir -p "$work/shared"
# Children start the menu under their own accounts, never as root, and Xlib keeps its per-user
# caches only for such an account: run as root, every program measured runs as nobody.
as_pupil=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  chown nobody "$work/shared"
  install -d -o nobody -m 700 "$work/home"
  as_pupil=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups
    env HOME="$work/home")
fi
# A plain desktop colour, so that any first picture counts as a change.
xsetroot -solid '#336699'

status_kb() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }
# The same figure for process $1 and its children (the menu's guardian), added up.
family_kb() {
  local total child
  total=$(status_kb "$1" "$2")
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    total=$((total + $(status_kb "$child" "$2" || echo 0)))
  done
  echo "$total"
}
# CPU ticks (user and system) of process $1 so far.
process_ticks() { awk '{sub(/^.*\) /, ""); print $12 + $13}' "/proc/$1/stat"; }
stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 1 100); do [ -e "/proc/$1" ] || return 0; sleep 0.05; done
  kill -9 "$1" 2>/dev/null || true
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# CPU ticks of each thread of process $1: "tid name ticks" lines.
thread_ticks() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" -v name="$(tr ' ' '_' <"$task/comm")" \
      '{sub(/^.*\) /, ""); print tid, name, $12 + $13}' "$task/stat" 2>/dev/null || true
  done
}
# Prints per-thread CPU use of process $1 over $2 seconds, "name percent" lines (% of a core).
thread_cpu() {
  local before_file="$work/ticks.$1"
  thread_ticks "$1" >"$before_file"
  sleep "$2"
  thread_ticks "$1" | awk -v hz="$(getconf CLK_TCK)" -v s="$2" '
    NR == FNR {start[$1] = $3; next}
    {printf "%s %.3f\n", $2, 100 * ($3 - ($1 in start ? start[$1] : 0)) / hz / s}' \
    "$before_file" -
}

# First frames: $starts starts of each program, one after the other; prints the median (ms).
first_frame() {
  local folder="$1" x="$2" y="$3" pid ms
  shift 3
  for _ in $(seq 1 "$starts"); do
    read -r pid ms _ < <(cd "$folder" && "$probe" "$x" "$y" -- "${as_pupil[@]}" "$@")
    stop "$pid"
    sleep 0.5
    echo "$ms"
  done | median
}

# One visit to the door screen: "door_ms rss_kB hwm_kB" on the first line, then the
# per-thread CPU lines of $idle_seconds at the door.
door_visit() {
  local folder="$1" binary="$2" pid frame door rss hwm
  read -r pid frame door < <(cd "$folder" && "$probe" 400 300 --change 395 250 -- \
    "${as_pupil[@]}" "$binary")
  sleep 2
  rss=$(family_kb "$pid" VmRSS)
  hwm=$(family_kb "$pid" VmHWM)
  echo "$door $rss $hwm"
  thread_cpu "$pid" "$idle_seconds"
  stop "$pid"
  sleep 0.5
}

echo "measuring (about $((5 * idle_seconds / 60 + 3)) minutes)..." >&2
xlogo_frame=$(first_frame "$root" 20 20 xlogo -geometry 800x600+0+0)
read -r xlogo_pid _ < <("$probe" 20 20 -- "${as_pupil[@]}" xlogo -geometry 800x600+0+0)
sleep 2
xlogo_rss=$(status_kb "$xlogo_pid" VmRSS)
xlogo_cpu=$(thread_cpu "$xlogo_pid" 10 | awk '{t += $2} END {printf "%.3f", t}')
stop "$xlogo_pid"

declare -A frame door rss_music rss_silent hwm_silent cpu_music cpu_silent
for side in before after; do
  binary="$before_bin"
  [ "$side" = after ] && binary="$after_bin"
  rm -rf "$work/home/.cache/vonkel/music"
  frame[$side]=$(first_frame "$root/demo" 400 300 "$binary")
  if [ "$side" = after ]; then
    door_visit "$root/demo" "$binary" >"$work/first-music.after"
    (cd "$root/demo" && "${as_pupil[@]}" "$root/build/release/bench/render_music_ahead" Music) >&2
  fi
  door_visit "$root/demo" "$binary" >"$work/music.$side"
  door_visit "$silent" "$binary" >"$work/silent.$side"
  read -r door[$side] rss_music[$side] _ <"$work/music.$side"
  read -r _ rss_silent[$side] hwm_silent[$side] <"$work/silent.$side"
  cpu_music[$side]=$(tail -n +2 "$work/music.$side" | awk '{t += $2} END {printf "%.3f", t}')
  cpu_silent[$side]=$(tail -n +2 "$work/silent.$side" | awk '{t += $2} END {printf "%.3f", t}')
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
row() { printf '%-44s %10s %10s %10s %8s %8s  %s\n' "$@"; }
echo
row "measure" "before" "after" "xlogo" "before/x" "after/x" "goal"
row "first painted frame, median of $starts (ms)" "${frame[before]}" "${frame[after]}" \
  "$xlogo_frame" "$(ratio "${frame[before]}" "$xlogo_frame")" \
  "$(ratio "${frame[after]}" "$xlogo_frame")" "<= 1.3x xlogo"
row "door opens after start (ms; ideal 3700)" "${door[before]}" "${door[after]}" "-" "-" "-" ""
row "VmRSS at the door, music on (kB) [1]" "${rss_music[before]}" "${rss_music[after]}" \
  "$xlogo_rss" "$(ratio "${rss_music[before]}" "$xlogo_rss")" \
  "$(ratio "${rss_music[after]}" "$xlogo_rss")" "< 32768"
row "VmRSS at the door, no Music folder (kB) [1]" "${rss_silent[before]}" "${rss_silent[after]}" \
  "$xlogo_rss" "$(ratio "${rss_silent[before]}" "$xlogo_rss")" \
  "$(ratio "${rss_silent[after]}" "$xlogo_rss")" "< 24576"
row "VmHWM up to the door, no Music (kB) [1]" "${hwm_silent[before]}" "${hwm_silent[after]}" \
  "-" "-" "-" ""
row "idle CPU over ${idle_seconds} s, music on (%)" "${cpu_music[before]}" "${cpu_music[after]}" \
  "$xlogo_cpu" "-" "-" "< 0.2"
row "  the first time, tracks being rendered (%)" "-" \
  "$(tail -n +2 "$work/first-music.after" | awk '{t += $2} END {printf "%.3f", t}')" "-" "-" "-" ""
row "idle CPU over ${idle_seconds} s, silent (%)" "${cpu_silent[before]}" \
  "${cpu_silent[after]}" "$xlogo_cpu" "-" "-" ""
echo
echo "CPU per thread at the door (% of one core over ${idle_seconds} s):"
for side in before after; do
  for kind in first-music music silent; do
    [ -f "$work/$kind.$side" ] || continue
    printf '  %-6s %-11s' "$side" "$kind"
    tail -n +2 "$work/$kind.$side" | awk '{printf " %s=%s", $1, $2}'
    echo
  done
done
echo "(xlogo: first frame and memory from its own starts; its idle CPU over 10 s)"
echo "[1] the menu and its guardian process added up (shared pages counted in each)"
echo

# The menu enlarged to fill larger screens (the demo without its SET=NO: the switch is wanted,
# Xvfb cannot make it, and the menu fills the screen instead), each size on a desktop of its
# own, against 800x600 (where nothing is enlarged) and xlogo on the same screen.
if [ -n "$screens" ]; then
  switching="$root/build/bench-switching-package"
  rm -rf "$switching"
  cp -a "$root/demo" "$switching"
  rm -f "$switching/displaysettings.txt"
  echo "measuring the scaled menu on: $screens..." >&2
  scaled_rows=()
  for size in $screens; do
    tools/xsession/stop-virtual-desktop.sh $pids
    read -r display pids < <(tools/xsession/start-virtual-desktop.sh "$size")
    export DISPLAY="$display"
    xsetroot -solid '#336699'
    xvfb_pid="${pids%% *}"
    width="${size%x*}" height="${size#*x}"
    x_frame=$(first_frame "$root" 20 20 xlogo -geometry 800x600+0+0)
    # The middle of the screen lies in the picture however it is enlarged.
    m_frame=$(first_frame "$switching" $((width / 2)) $((height / 2)) "$after_bin")
    # The opening animation's steps for 3 s after the first frame, with the server's CPU.
    server_before=$(process_ticks "$xvfb_pid")
    read -r pid _ _ steps step_ms longest_ms < <(cd "$switching" && \
      "$probe" $((width / 2)) $((height / 2)) --steps 3000 -- "${as_pupil[@]}" "$after_bin")
    server_after=$(process_ticks "$xvfb_pid")
    sleep 3
    server_idle_before=$(process_ticks "$xvfb_pid")
    menu_idle=$(thread_cpu "$pid" "$idle_seconds" | awk '{t += $2} END {printf "%.3f", t}')
    server_idle_after=$(process_ticks "$xvfb_pid")
    stop "$pid"
    sleep 0.5
    hz=$(getconf CLK_TCK)
    scaled_rows+=("$(printf '%-10s %8s %8s %8s %8s %9s %9s %9s %9s' "$size" "$x_frame" \
      "$m_frame" "$(ratio "$m_frame" "$x_frame")" "$step_ms" "$longest_ms" \
      "$(awk -v a="$server_before" -v b="$server_after" -v hz="$hz" \
        'BEGIN {printf "%.1f", 100 * (b - a) / hz / 3.2}')" \
      "$menu_idle" \
      "$(awk -v a="$server_idle_before" -v b="$server_idle_after" -v hz="$hz" -v s="$idle_seconds" \
        'BEGIN {printf "%.3f", 100 * (b - a) / hz / s}')")")
  done
  echo "The menu enlarged to fill the screen (after; first frames: median of $starts):"
  printf '%-10s %8s %8s %8s %8s %9s %9s %9s %9s\n' "screen" "xlogo" "menu" "menu/x" \
    "step ms" "longest" "X cpu %" "idle %" "X idle %"
  printf '%s\n' "${scaled_rows[@]}"
  echo "(step ms: median time between the opening animation's steps, goal 50; longest includes"
  echo " the figure's planned pause; X cpu %: the server's CPU during those 3 s; idle: over"
  echo " ${idle_seconds} s at the door, the menu's threads and the server)"
  echo
fi
"$root/build/release/bench/register_bench" --benchmark_min_time=0.2
