#!/usr/bin/env bash
# Measures the menu against a trivial X client (xlogo) on the same virtual display and prints a
# table: start-up to the first mapped window and to the first painted frame, memory at the door
# screen, idle CPU at the door screen, the intro's timing against the wall clock, and the
# learner register's benchmark. Usage: bench/run-benchmarks.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vonkel register_bench >/dev/null
tools/demo-package/make-demo-package.sh "$root/demo" >/dev/null
# shellcheck source=../tools/visit/lib.sh
. tools/visit/lib.sh

read -r display pids < <(tools/xsession/start-virtual-desktop.sh)
# shellcheck disable=SC2086
trap 'tools/xsession/stop-virtual-desktop.sh $pids' EXIT
export DISPLAY="$display" SDL_AUDIODRIVER=dummy

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The colour of one screen pixel, as ImageMagick writes it.
pixel() { import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | tail -1 | awk '{print $3}'; }

# Starts "$@" and prints: pid, ms to the first mapped window titled $title, ms to the first
# frame (the pixel at $x,$y no longer black).
measure_start() {
  local title="$1" x="$2" y="$3"
  shift 3
  local start mapped=-1 painted=-1 pid
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 2000); do
    if [ "$mapped" -lt 0 ] && id=$(window_titled "$title") && xwininfo -id "$id" | grep -q IsViewable; then
      mapped=$(($(now_ms) - start))
    fi
    if [ "$mapped" -ge 0 ]; then
      case "$(pixel "$x" "$y")" in
        "#000000"|"#000000000000"|"") ;;
        *) painted=$(($(now_ms) - start)); break ;;
      esac
    fi
  done
  echo "$pid $mapped $painted"
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
status_kb() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }
# Prints VmRSS and VmHWM (kB) of process $1, then its CPU use over 10 s in % of one core.
measure_idle() {
  local rss hwm t0 t1
  rss=$(status_kb "$1" VmRSS)
  hwm=$(status_kb "$1" VmHWM)
  t0=$(cpu_ticks "$1"); sleep 10; t1=$(cpu_ticks "$1")
  echo "$rss $hwm $(awk -v d=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.3f", 100 * d / hz / 10}')"
}

read -r xlogo_pid xlogo_mapped xlogo_painted < <(measure_start xlogo 20 20 xlogo -geometry 800x600+0+0)
sleep 3
read -r xlogo_rss xlogo_hwm xlogo_cpu < <(measure_idle "$xlogo_pid")
kill "$xlogo_pid"; wait "$xlogo_pid" 2>/dev/null || true
sleep 0.5

cd "$root/demo"
read -r menu_pid menu_mapped menu_painted < <(measure_start "Vonkel Gr 0-1" 400 300 "$root/build/release/vonkel")
cd "$root"
# The intro: the sign appears when the door opens, 1 s + 44 ticks of 50 ms + 500 ms after start.
door_colour=$(pixel 395 250)
intro_start=$(now_ms)
for _ in $(seq 1 400); do
  [ "$(pixel 395 250)" != "$door_colour" ] && break
done
door_open=$(($(now_ms) - intro_start + menu_painted))
sleep 2
read -r menu_rss menu_hwm menu_cpu < <(measure_idle "$menu_pid")
kill "$menu_pid"; wait "$menu_pid" 2>/dev/null || true

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
printf '\n%-38s %12s %12s %8s %12s\n' "measure" "menu" "xlogo" "ratio" "target"
printf '%-38s %12s %12s %8s %12s\n' "start-up to first mapped window (ms)" "$menu_mapped" "$xlogo_mapped" "$(ratio "$menu_mapped" "$xlogo_mapped")" "-"
printf '%-38s %12s %12s %8s %12s\n' "start-up to first painted frame (ms)" "$menu_painted" "$xlogo_painted" "$(ratio "$menu_painted" "$xlogo_painted")" "< 100"
printf '%-38s %12s %12s %8s %12s\n' "resident memory VmRSS (kB)" "$menu_rss" "$xlogo_rss" "$(ratio "$menu_rss" "$xlogo_rss")" "< 40960"
printf '%-38s %12s %12s %8s %12s\n' "peak resident memory VmHWM (kB)" "$menu_hwm" "$xlogo_hwm" "$(ratio "$menu_hwm" "$xlogo_hwm")" "-"
printf '%-38s %12s %12s %8s %12s\n' "idle CPU over 10 s (% of a core)" "$menu_cpu" "$xlogo_cpu" "-" "< 0.1"
printf '%-38s %12s %12s %8s %12s\n' "door open after start (ms; ideal 3700)" "$door_open" "-" "-" "-"
echo "(screen polling with ImageMagick costs 30-100 ms a look: start-up times are upper bounds)"
echo
"$root/build/release/bench/register_bench" --benchmark_min_time=0.2
