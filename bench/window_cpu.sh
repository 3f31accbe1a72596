#!/usr/bin/env bash
# How much CPU the trainer's window uses while nobody types: 30 seconds in the setup menu (the input
# cursor blinking) and 30 seconds of a run (the instrument redrawn every second), on a virtual X
# server; zek and the X server are counted apart and together, since every picture zek sends costs
# the server too. The goal is well under 1% of one core in both, the two together. Then the same
# again with --record, and the size the recording grows by per hour of each.
#   bash bench/window_cpu.sh [ZEK]        (default: build/zek)
set -euo pipefail
# shellcheck source=../tools/xvfb_display.sh
source "$(dirname "$0")/../tools/xvfb_display.sh"

zek=${1:-build/zek}
seconds=${ZEK_BENCH_SECONDS:-30}
[ -x "$zek" ] || { echo "window_cpu: no trainer at $zek (make build first)" >&2; exit 1; }

xvfb_pid='' zek_pid=''
# The window remembers its size in a scratch config folder, never the real one.
config=$(mktemp -d)
export XDG_CONFIG_HOME=$config
StopOnExit --remove config zek_pid xvfb_pid

StartFreeXvfb /dev/null || { echo "window_cpu: no free X display" >&2; exit 1; }

ticks_per_second=$(getconf CLK_TCK)
# user + system of a process (the command's name may hold blanks: fields counted after it)
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
measure() { # $1: what is on screen
  local zek_before zek_after x_before x_after
  zek_before=$(cpu_ticks "$zek_pid") x_before=$(cpu_ticks "$xvfb_pid")
  sleep "$seconds"
  zek_after=$(cpu_ticks "$zek_pid") x_after=$(cpu_ticks "$xvfb_pid")
  awk -v z=$((zek_after - zek_before)) -v x=$((x_after - x_before)) -v hz="$ticks_per_second" \
    -v s="$seconds" -v what="$1" 'BEGIN {
      printf "%-12s in %d s: zek %.2f s, X server %.2f s, together %.2f%% of one core\n",
             what, s, z / hz, x / hz, 100 * (z + x) / hz / s }'
}

recording_bytes() { [ -n "$record_file" ] && stat -c %s "$record_file" || echo 0; }
measure_recording() { # $1: what is on screen; the recording's growth meanwhile, per hour
  local before after
  before=$(recording_bytes)
  measure "$1"
  after=$(recording_bytes)
  [ -n "$record_file" ] && awk -v b=$((after - before)) -v s="$seconds" -v what="$1" \
    'BEGIN { printf "%-12s the recording grew %d bytes in %d s: %.0f kB per hour\n", what, b, s, b * 3600 / s / 1000 }'
  return 0
}

session() { # zek's options
  "$zek" "$@" >/dev/null 2>&1 &
  zek_pid=$!
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^ZEK$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "window_cpu: no window" >&2; exit 1; }
  xdotool windowfocus --sync "$wid"

  sleep 5  # the title
  for page in 1 2 3 4; do
    xdotool key space
    sleep 0.3
  done
  sleep 2
  measure_recording "setup menu"
  xdotool type 12
  xdotool key Return
  sleep 7  # the run's first drawing and its five seconds of grace
  measure_recording "run"
  # What was on screen, to look at: ZEK_BENCH_PICTURE=FILE.png
  [ -n "${ZEK_BENCH_PICTURE:-}" ] && import -window "$wid" "$ZEK_BENCH_PICTURE"
  kill "$zek_pid" 2>/dev/null && wait "$zek_pid" 2>/dev/null
  zek_pid=''
  return 0
}

record_file=''
echo "without --record:"
session
record_dir=$(mktemp -d)
record_file="$record_dir/bench.zekrec"
echo "with --record:"
session --record "$record_file"
rm -rf "$record_dir"
exit 0
