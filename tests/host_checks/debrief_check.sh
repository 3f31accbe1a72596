#!/usr/bin/env bash
# The class debrief in headless Chromium: three recorded runs of one exercise file and
# a broken file debriefed by zek, the site opened from the file system, sorted
# by miss distance and by student, every image and map loaded.
#   debrief_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: debrief_check.sh ZEK SOURCE_DIR BUILD_DIR" >&2
  exit 2
fi
zek=$(realpath "$1")
source_dir=$(realpath "$2")
build_dir=$(realpath "$3")
work="$build_dir/debrief-check"

# fail, and FindChromium below, come from the browser checks' shared part.
# shellcheck source=../../tools/page_check.sh
source "$(dirname "$0")/../../tools/page_check.sh"

[ -x "$zek" ] || fail "$zek is not a program"
FindChromium
command -v node >/dev/null 2>&1 || fail "node is not installed (bash tools/deps.sh installs it)"

rm -rf "$work"
mkdir -p "$work/class"
# One exercise file, flown three ways: on the heading it gives, with a turn, and left with ESC.
exercise="$source_dir/examples/crosswind.toml"
title=$(sed -n 's/^title = "\(.*\)"$/\1/p' "$exercise")
[ -n "$title" ] || fail "$exercise has no title line"
opening='wait 4.5
type abcd
wait 0.5
type 12\n'
closing='type \e
wait 1
type x
wait 1
type x
wait 1
type n\n'
fly() {
  printf '%s\n%s\n%s\n' "$opening" "$2" "$closing" >"$work/$1.script"
  "$zek" --headless --script "$work/$1.script" --exercise "$exercise" --record "$work/class/$1.zekrec" \
    --student "$1" >/dev/null || fail "the session of $1 did not run"
}
fly Dora 'wait 200'
fly Ann 'wait 900'
fly Ben 'wait 90
type h030\n
wait 900'
echo "not a recording" >"$work/class/broken.zekrec"

status=0
"$zek" --debrief "$work/site" "$work/class" 2>"$work/errors.txt" || status=$?
[ "$status" -eq 2 ] || fail "zek --debrief gave status $status with a broken recording, not 2"
grep -q "broken.zekrec" "$work/errors.txt" || fail "standard error does not name the broken recording: $(cat "$work/errors.txt")"

packages="$build_dir/web/node"
[ -d "$packages/node_modules" ] || fail "the npm packages are not in $packages: cmake --build BUILD_DIR --target page, or make build"
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/debrief_test.js" \
  --site "$work/site" --chromium "$chromium" --runs 3 --exercise "$title"
