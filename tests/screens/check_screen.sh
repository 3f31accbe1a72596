#!/usr/bin/env bash
# Runs one screen script through the headless front end and compares every text
# dump it writes with the expected one in expected/ beside the script. On a
# mismatch the actual dump is written beside the expected one as NAME.actual.txt
# and a unified diff is printed.
#   check_screen.sh ZEK SCRIPT
set -u

if [ $# -ne 2 ]; then
  echo "usage: check_screen.sh ZEK SCRIPT" >&2
  exit 2
fi
zek=$(realpath "$1")
script=$(realpath "$2")
expected_dir=$(dirname "$script")/expected

# shellcheck source=check_common.sh
source "$(dirname "$0")/check_common.sh"
enter_scratch_folder

# A line "# command line: TEXT" gives the trainer its command-line text.
command_line=$(sed -n 's/^# command line: *//p' "$script" | head -n 1)
# shellcheck disable=SC2086 # the text is split into words as a shell would
(cd "$work" && "$zek" --headless --script "$script" $command_line >"$work/stdout" 2>"$work/stderr")
status=$?
if [ $status -ne 0 ]; then
  echo "FAIL: zek exited with status $status on $(basename "$script")"
  cat "$work/stderr"
  exit 1
fi

# The text dumps the script asks for, in order; "-" goes to standard output and is not compared.
mapfile -t dumps < <(sed -n 's/^[[:blank:]]*text[[:blank:]]\+\([^[:blank:]]\+\)[[:blank:]]*\r\?$/\1/p' "$script" | grep -vx -- '-')
if [ ${#dumps[@]} -eq 0 ]; then
  echo "FAIL: $(basename "$script") writes no text dump to compare"
  exit 1
fi

failed=0
for dump in "${dumps[@]}"; do
  name=$(basename "$dump" .txt)
  expected="$expected_dir/$name.txt"
  actual="$expected_dir/$name.actual.txt"
  if [ ! -f "$work/$dump" ]; then
    echo "FAIL: the script did not get as far as writing $dump"
    failed=1
    continue
  fi
  if [ ! -f "$expected" ]; then
    cp "$work/$dump" "$actual"
    echo "FAIL: no expected dump $name.txt; what the program showed is in $name.actual.txt"
    failed=1
    continue
  fi
  if diff -u --label "expected/$name.txt" --label "actual/$name.txt" "$expected" "$work/$dump"; then
    rm -f "$actual"
  else
    cp "$work/$dump" "$actual"
    echo "FAIL: $name.txt differs; what the program showed is in $name.actual.txt"
    failed=1
  fi
done
exit $failed
