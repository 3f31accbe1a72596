#!/usr/bin/env bash
# How long the window takes from exec to its first frame (the title's picture sent to the X server),
# on a virtual X server with no window manager and with openbox. A probe loaded into zek
# (bench/first_frame_probe.c, built here) notes the monotonic clock when SDL's first surface update
# has returned; the script notes it just before exec.
#   bash bench/window_start.sh [ZEK]        (default: build/zek; ZEK_BENCH_RUNS, default 9)
set -euo pipefail
# shellcheck source=../tools/xvfb_display.sh
source "$(dirname "$0")/../tools/xvfb_display.sh"

zek=${1:-build/zek}
runs=${ZEK_BENCH_RUNS:-9}
[ -x "$zek" ] || { echo "window_start: no trainer at $zek (make build first)" >&2; exit 1; }

xvfb_pid='' wm_pid='' work=''
cleanup() {
  for pid in "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  [ -n "$work" ] && rm -rf "$work"
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

work=$(mktemp -d)
cc -shared -fPIC -O2 -o "$work/probe.so" "$(dirname "$0")/first_frame_probe.c" -ldl
StartFreeXvfb /dev/null || { echo "window_start: no free X display" >&2; exit 1; }

measure() { # $1: what runs the windows
  python3 - "$zek" "$runs" "$1" "$work" <<'PYTHON'
import os, statistics, subprocess, sys, time

zek, runs, what, work = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
note = os.path.join(work, "first-frame")
environment = dict(os.environ, LD_PRELOAD=os.path.join(work, "probe.so"), ZEK_PROBE_FILE=note)
figures = []
for _ in range(runs):
    if os.path.exists(note):
        os.remove(note)
    start = time.monotonic()
    process = subprocess.Popen([zek], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    shown = None
    while time.monotonic() - start < 10 and shown is None:
        time.sleep(0.002)
        if os.path.exists(note):
            text = open(note).read().strip()
            if text.endswith("\n") or len(text) > 6:
                shown = float(text) - start
    process.terminate()
    process.wait()
    if shown is None:
        sys.exit(f"window_start: no first frame within 10 s ({what})")
    figures.append(shown * 1000)
    time.sleep(0.3)
print(f"{what:18} exec to first frame: min {min(figures):.0f} ms, median {statistics.median(figures):.0f} ms, "
      f"max {max(figures):.0f} ms over {runs} runs")
PYTHON
}

measure "no window manager"
StartOpenbox /dev/null || { echo "window_start: openbox did not take the screen" >&2; exit 1; }
measure "openbox"
