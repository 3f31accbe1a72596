#!/usr/bin/env bash
# The start alone (zek --version) and the whole headless process, exec to exit, flying an hour of a
# quick-start run three ways (outbound on one radial, a crosswind intercept, a tangential leg) and
# ten hours: min, median and max over
# runs (hyperfine), and the peak memory of zek itself (the largest resident set of the process, as
# /usr/bin/time counts it for the program it runs).
#   bash bench/hour_of_flight.sh [ZEK]      (default: build-bench/zek; ZEK_BENCH_RUNS, default 20)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zek=${1:-build-bench/zek}
runs=${ZEK_BENCH_RUNS:-20}
[ -x "$zek" ] || { echo "hour_of_flight: no trainer at $zek (make bench builds it)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hour_of_flight: hyperfine is missing (tools/deps.sh bench installs it)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "hour_of_flight: /usr/bin/time is missing (tools/deps.sh bench installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The start alone: zek --version, exec to exit (what every headless run pays before it flies).
hyperfine -N --style none --warmup 5 --runs $((runs * 5)) --export-json "$work/version.json" "$zek --version" >/dev/null
/usr/bin/time -f %M -o "$work/peak" "$zek" --version >/dev/null
python3 - "$work/version.json" "$(tail -n 1 "$work/peak")" <<'PYTHON'
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
times = sorted(result["times"])
print(f"{'zek --version':16} exec to exit: min {1000 * times[0]:.1f} ms, median {1000 * result['median']:.1f} ms, "
      f"max {1000 * times[-1]:.1f} ms over {len(times)} runs; peak memory of zek {int(sys.argv[2]) / 1024:.1f} MiB")
PYTHON

for flight in hour crosswind_hour tangential_hour ten_hours; do
  script="$here/scripts/$flight.script"
  # The run must still be on its screen at the end, or less was flown than asked.
  last=$("$zek" --headless --script "$script" q)
  if ! grep -q MILES <<<"$last" || grep -q "Distance from fix" <<<"$last"; then
    echo "hour_of_flight: $flight did not fly its whole time" >&2
    exit 1
  fi
  hyperfine --style none --warmup 2 --runs "$runs" --export-json "$work/$flight.json" \
    "$zek --headless --script $script q" >/dev/null
  # The largest of the resident sets of three runs, each measured on zek alone.
  peak=0
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$work/peak" "$zek" --headless --script "$script" q >/dev/null
    kib=$(tail -n 1 "$work/peak")
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  python3 - "$work/$flight.json" "$flight" "$peak" <<'PYTHON'
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
times = sorted(result["times"])
print(f"{sys.argv[2]:16} exec to exit: min {1000 * times[0]:.1f} ms, median {1000 * result['median']:.1f} ms, "
      f"max {1000 * times[-1]:.1f} ms over {len(times)} runs; peak memory of zek {int(sys.argv[3]) / 1024:.1f} MiB")
PYTHON
done
