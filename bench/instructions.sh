#!/usr/bin/env bash
# Instructions per redraw of the navigation display, counted by callgrind: unlike times they do
# not move with the load of a shared machine. For each display benchmark of bench_display, the
# instructions of UpdateNavigationDisplay with all it calls, divided by its calls. (Valgrind counts
# a string instruction once per byte, so a 224 KB clear or copy counts as 224 000.)
#   bash bench/instructions.sh [BENCH_DISPLAY]   (default: build-bench/bench/bench_display)
set -euo pipefail
bench=${1:-build-bench/bench/bench_display}
[ -x "$bench" ] || { echo "instructions: no $bench (make bench builds it)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "instructions: valgrind is missing (tools/deps.sh bench installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in BM_FullRedraw BM_SteadyUpdate; do
  valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect="*$name*" \
    "$bench" --benchmark_filter="^$name\$" --benchmark_min_time=1 >/dev/null 2>&1
  # The calls of the update: the callgrind file's calls= line after each call to it.
  python3 - "$work/out" "$name" <<'PYTHON'
import re, sys
text = open(sys.argv[1]).read().splitlines()
names, calls, cost, pending = {}, 0, 0, False
for line in text:
    # A name is given once, at the first fn= or cfn= line of its number.
    m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line)
    if m:
        if m.group(3): names[m.group(2)] = m.group(3)
        pending = m.group(1) == "cfn" and "UpdateNavigationDisplay" in names.get(m.group(2), "")
        continue
    if pending and line.startswith("calls="):
        calls += int(line.split("=")[1].split()[0])
        continue
    if pending and re.match(r"^[+-]?\d+ \d+", line):
        cost += int(line.split()[1])
        pending = False
if calls == 0:
    sys.exit(f"instructions: {sys.argv[2]} made no update")
print(f"{sys.argv[2]:16} {cost // calls:>9,} instructions per update over {calls} updates")
PYTHON
done
