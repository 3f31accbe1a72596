#!/usr/bin/env bash
# The whole headless process, exec to exit, flying one hour and ten hours of a quick-start run:
# min, median and max over runs (hyperfine) and the peak memory (the largest resident set).
#   bash bench/hour_of_flight.sh [ZEK]      (default: build-bench/zek; ZEK_BENCH_RUNS, default 20)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zek=${1:-build-bench/zek}
runs=${ZEK_BENCH_RUNS:-20}
[ -x "$zek" ] || { echo "hour_of_flight: no trainer at $zek (make bench builds it)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hour_of_flight: hyperfine is missing (tools/deps.sh bench installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for flight in hour ten_hours; do
  script="$here/scripts/$flight.script"
  # The run must still be on its screen at the end, or less was flown than asked.
  last=$("$zek" --headless --script "$script" q)
  if ! grep -q MILES <<<"$last" || grep -q "Distance from fix" <<<"$last"; then
    echo "hour_of_flight: $flight did not fly its whole time" >&2
    exit 1
  fi
  hyperfine --style none --warmup 2 --runs "$runs" --export-json "$work/$flight.json" \
    "$zek --headless --script $script q" >/dev/null
  python3 - "$work/$flight.json" "$zek" "$script" "$flight" <<'PYTHON'
import json, resource, subprocess, sys
result = json.load(open(sys.argv[1]))["results"][0]
times = sorted(result["times"])
subprocess.run([sys.argv[2], "--headless", "--script", sys.argv[3], "q"], stdout=subprocess.DEVNULL, check=True)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss  # KiB
print(f"{sys.argv[4]:10} exec to exit: min {1000 * times[0]:.1f} ms, median {1000 * result['median']:.1f} ms, "
      f"max {1000 * times[-1]:.1f} ms over {len(times)} runs; peak memory {peak / 1024:.1f} MiB")
PYTHON
done
