#!/usr/bin/env bash
# The page's player of recordings in headless Chromium: recordings opened with the page's button,
# paused, seeked, played to the end and taken over, against the headless replay's pictures.
# One of them is recorded in the real window on a virtual X server of the check's own, while
# the browser records on the page, so it comes with the window's own irregular clock readings.
#   page_player_check.sh ZEK SOURCE_DIR BUILD_DIR
# Uses the page and the test's npm packages the build made in BUILD_DIR/web, and runs
# web/tests/player_test.js in a scratch folder of its own.
set -euo pipefail

# shellcheck source=../../tools/page_check.sh
source "$(dirname "$0")/../../tools/page_check.sh"
StartPageCheck page_player_check.sh "$@"
NeedSite index.html page.js player.js zek.js zek.wasm
NeedTools Xvfb openbox xdotool
# shellcheck source=../../tools/xvfb_display.sh
source "$source_dir/tools/xvfb_display.sh"
# shellcheck source=../../tools/window_session.sh
source "$source_dir/tools/window_session.sh"

work=$(mktemp -d)
window="$work/window"
mkdir -p "$window"
xvfb_pid='' wm_pid='' recorder_pid=''
StopOnExit --remove work recorder_pid wm_pid xvfb_pid  # the window's zek ends with its display

StartVirtualDesktop "$window" || fail "$desktop_problem"

# A quick start in the window: the answers typed while the title shows (the keys wait for the
# questions), a new heading in flight, ESC after some twenty seconds of the run, then the report,
# the closing view and "another? no", each key sent once the recording shows the program took
# the one before.
record_in_window() {
  local work=$window recording=$window/session.zekrec
  start_zek --record "$recording" q
  local answer
  for answer in 360 1 360 0 90 10 180 3 90; do
    xdotool type --delay 60 "$answer"
    xdotool key --clearmodifiers Return
  done
  sleep 8
  recorded_key "$recording" h ' h '
  xdotool type --delay 60 045
  xdotool key --clearmodifiers Return
  sleep 12
  recorded_key "$recording" Escape '\x1b'
  recorded_key "$recording" x ' x '
  recorded_key "$recording" x ' x '
  recorded_key "$recording" n ' n '
  sleep 0.7  # the last wait, "n" shown, lasts long enough for a picture of it
  xdotool key --clearmodifiers Return
  wait_for_end '"another? no"'
}
( (set -e; record_in_window) >"$window/session.log" 2>&1; echo $? >"$window/status.new"; mv "$window/status.new" "$window/status" ) &
recorder_pid=$!

# The browser's own, not the virtual desktop's.
env -u DISPLAY -u XDG_CONFIG_HOME NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/player_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work/page" --window "$window"
