#!/usr/bin/env bash
# How long the window takes from exec to its first frame (the title's picture sent to the X server)
# and to its first frame at the size it keeps, on a virtual X server with no window manager and with
# openbox, on a 1920x1440 screen and on a laptop's 1366x768 one, each start with no remembered
# window (a scratch config folder, emptied before every start). A probe loaded into zek
# (bench/first_frame_probe.c, built here) notes the monotonic clock and the window's size each time
# SDL's surface update has returned; the script notes the clock just before exec.
#   bash bench/window_start.sh [ZEK]        (default: build/zek; ZEK_BENCH_RUNS, default 9)
set -euo pipefail
# shellcheck source=../tools/xvfb_display.sh
source "$(dirname "$0")/../tools/xvfb_display.sh"

zek=${1:-build/zek}
runs=${ZEK_BENCH_RUNS:-9}
[ -x "$zek" ] || { echo "window_start: no trainer at $zek (make build first)" >&2; exit 1; }

xvfb_pid='' wm_pid='' work=''
StopOnExit --remove work wm_pid xvfb_pid

work=$(mktemp -d)
cc -shared -fPIC -O2 -o "$work/probe.so" "$(dirname "$0")/first_frame_probe.c" -ldl

measure() { # $1: what runs the windows
  python3 - "$zek" "$runs" "$1" "$work" <<'PYTHON'
import os, statistics, subprocess, sys, time

zek, runs, what, work = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
note = os.path.join(work, "first-frame")
config = os.path.join(work, "config")
environment = dict(os.environ, LD_PRELOAD=os.path.join(work, "probe.so"), ZEK_PROBE_FILE=note,
                   XDG_CONFIG_HOME=config)
firsts, finals, sizes = [], [], set()
for _ in range(runs):
    subprocess.run(["rm", "-rf", note, config], check=True)
    start = time.monotonic()
    process = subprocess.Popen([zek], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    # The window has long settled 1.5 s after the start: its size then is the one it keeps.
    time.sleep(1.5)
    process.terminate()
    process.wait()
    frames = []
    if os.path.exists(note):
        for line in open(note).read().splitlines():
            at, width, height = line.split()
            frames.append((float(at) - start, f"{width}x{height}"))
    if not frames:
        sys.exit(f"window_start: no first frame within 1.5 s ({what})")
    kept = frames[-1][1]
    sizes.add((frames[0][1], kept))
    firsts.append(frames[0][0] * 1000)
    finals.append(next(at for at, size in frames if size == kept) * 1000)
    time.sleep(0.3)
def figure(values):
    return f"min {min(values):.0f} ms, median {statistics.median(values):.0f} ms, max {max(values):.0f} ms"
shown = ", ".join(f"first {a}, kept {b}" if a != b else f"{a} throughout" for a, b in sorted(sizes))
print(f"{what:28} exec to first frame: {figure(firsts)}; to the first frame at the kept size: "
      f"{figure(finals)} over {runs} runs ({shown})")
PYTHON
}

for screen in 1920x1440 1366x768; do
  StartFreeXvfb /dev/null "$screen" || { echo "window_start: no free X display" >&2; exit 1; }
  measure "$screen, no window manager"
  StartOpenbox /dev/null || { echo "window_start: openbox did not take the screen" >&2; exit 1; }
  measure "$screen, openbox"
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
  wait "$wm_pid" "$xvfb_pid" 2>/dev/null || true
  wm_pid='' xvfb_pid=''
done
