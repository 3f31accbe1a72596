#!/usr/bin/env bash
# The class debrief's animated overlay in headless Chromium, opened from the file system: two
# students' quick starts, one turned onto a new heading, debriefed with --debrief, then played,
# seeked and filtered by web/tests/overlay_test.js.
#   overlay_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail

# shellcheck source=../../tools/page_check.sh
source "$(dirname "$0")/../../tools/page_check.sh"
StartPageCheck overlay_check.sh "$@"
NeedSite
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for student in Ann Bo; do
  heading=090
  [ "$student" = Bo ] && heading=045
  printf 'wait 4.5\ntype 360\\n1\\n360\\n0\\n90\\n10\\n180\\n3\\n90\\n\nwait 8\ntype h\nwait 0.5\ntype %s\\n\nwait 150\ntype x\nwait 1\ntype x\nwait 1\ntype n\\n\nwait 1\n' \
    "$heading" >"$work/$student.script"
  "$zek" --headless --script "$work/$student.script" --record "$work/$student.zekrec" --student "$student" q ||
    fail "the session of $student did not run"
done
"$zek" --debrief "$work/site" "$work/Ann.zekrec" "$work/Bo.zekrec" || fail "the debrief did not come through"

NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/overlay_test.js" --site "$work/site" --chromium "$chromium"
