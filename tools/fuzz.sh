#!/usr/bin/env bash
# Lets every fuzz target of a fuzz build search for a bounded time, starting from
# its seed corpus, and prints how many inputs each ran and what it found.
#   fuzz.sh BUILD_DIR SOURCE_DIR SECONDS_PER_TARGET
set -u
if [ $# -ne 3 ]; then
  echo "usage: fuzz.sh BUILD_DIR SOURCE_DIR SECONDS_PER_TARGET" >&2
  exit 2
fi
build=$1 source=$2 seconds=$3
case $seconds in '' | *[!0-9]*) echo "fuzz.sh: SECONDS_PER_TARGET must be a whole number, not '$seconds'" >&2; exit 2 ;; esac

found=0
summary=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=${target##*/fuzz_}
  work=$build/fuzz-corpus/$name findings=$build/fuzz-findings/$name
  mkdir -p "$work" "$findings"
  log=$build/fuzz-$name.log
  echo "fuzz: $name for $seconds s (new inputs in $work)"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "$source/fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $status -ne 0 ]; then
    found=1
    summary+=("$name: ${runs:-?} executions, FOUND A FAULT (see $log and $findings)")
  else
    summary+=("$name: ${runs:-?} executions, nothing found")
  fi
done
printf 'fuzz: %s\n' "${summary[@]}"
exit $found
