#!/usr/bin/env bash
# The peak memory of a headless replay against the size of its recording. Each
# recording is one long quick-start run, flown back and forth (an hour and forty
# minutes a round trip) so that it stays in the run; the rounds give recordings of
# about 3, 6.5, 13 and 26 MB. Prints each file's size, the largest resident set of
# `zek --headless --replay` on it (/usr/bin/time), and their ratio; the goal is at
# most 4 times the file's size. Beside it: what the replay takes beyond that of a
# minute's recording (the program and its libraries), a byte of recording.
#   bash bench/replay_memory.sh [ZEK]      (default: build-bench/zek)
set -euo pipefail
zek=${1:-build-bench/zek}
[ -x "$zek" ] || { echo "replay_memory: no trainer at $zek (make bench builds it)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "replay_memory: /usr/bin/time is missing (tools/deps.sh bench installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak_of() {
  /usr/bin/time -f %M -o "$work/peak" "$zek" --headless --replay "$1"
  echo $(($(tail -n 1 "$work/peak") * 1024))
}
printf 'wait 5\ntype 60\\n1\\n0\\n0\\n360\\n100\\n270\\n300\\n90\\n\nwait 60\n' >"$work/minute.script"
"$zek" --headless --script "$work/minute.script" --record "$work/minute.zekrec" q >/dev/null
base=$(peak_of "$work/minute.zekrec")
echo "replay of a minute's recording ($(stat -c %s "$work/minute.zekrec") bytes): peak memory $((base / 1000)) kB"

for rounds in 20 45 90 180; do
  script=$work/$rounds.script recording=$work/$rounds.zekrec
  {
    printf 'wait 5\ntype 60\\n1\\n0\\n0\\n360\\n100\\n270\\n300\\n90\\n\n'
    for _ in $(seq "$rounds"); do printf 'wait 3000\ntype h270\\n\nwait 3000\ntype h090\\n\n'; done
  } >"$script"
  "$zek" --headless --script "$script" --record "$recording" q >/dev/null
  peak=$(peak_of "$recording")
  bytes=$(stat -c %s "$recording")
  python3 -c 'import sys; b, p, base = map(int, sys.argv[1:])
print(f"replay of a {b / 1e6:5.1f} MB recording: peak memory {p / 1e6:6.1f} MB = {p / b:.2f} x the file "
      f"(goal: at most 4 x); beyond the minute'"'"'s: {(p - base) / b:.2f} bytes a byte")' "$bytes" "$peak" "$base"
done
