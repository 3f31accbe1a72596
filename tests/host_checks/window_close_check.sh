#!/usr/bin/env bash
# Closing the window in flight (Alt+F4, as a student does): the results file gets
# the run's row, ended "window closed", and the recording is whole: it replays
# to its end and its debrief gives the same row. Runs on its own virtual X
# server and in its own scratch folder, so it may run beside other checks.
#   bash window_close_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail
# shellcheck source=../../tools/xvfb_display.sh
source "$2/tools/xvfb_display.sh"
# shellcheck source=../../tools/window_session.sh
source "$2/tools/window_session.sh"

zek=$(realpath "$1")
work=$(mktemp -d)

xvfb_pid='' wm_pid='' zek_pid=''
StopOnExit --remove work zek_pid wm_pid xvfb_pid

fail() {
  echo "window close check: $*" >&2
  exit 1
}

# Alt+F4 is the window manager's: openbox turns it into the window's close request.
StartVirtualDesktop "$work" || fail "$desktop_problem"

start_zek --record "$work/flight.zekrec" --results "$work/results.csv" --student "Lt. Alt" q

# The title lasts four seconds: its wait is the recording's first event, after the header's
# seven lines. Then the quick start's nine answers: 360 kt, slew 1, wind 270/20, fix 090/5,
# start 180/40, heading 000.
wait_recorded "$work/flight.zekrec" 7 ' w ' || fail "the title has not ended within 20 seconds"
for answer in 360 1 270 20 90 5 180 40 0; do
  xdotool type --delay 40 "$answer"
  xdotool key --clearmodifiers Return
  sleep 0.3
done
# Once the program has taken the nine answers' Returns, the run starts; its first tick comes
# some five seconds into it; a few more, then the window is closed.
wait_recorded "$work/flight.zekrec" 7 '\x0d' 9 || fail "the program has not taken the nine answers within 20 seconds"
sleep 9
xdotool key --clearmodifiers alt+F4

wait_for_end Alt+F4

# The results row: the run as set up, no miss (no report was shown), ended "window closed".
[ "$(wc -l <"$work/results.csv")" -eq 2 ] ||
  fail "the results file holds $(wc -l <"$work/results.csv") lines, not a header and a row: $(cat "$work/results.csv")"
row=$(sed -n 2p "$work/results.csv" | tr -d '\r')
grep -q '^[0-9-]*T[0-9:]*,Lt. Alt,quick start,360,1,090/5,180/40,270/20,' <<<"$row" ||
  fail "the row does not hold the run's values: $row"
# miss_nm, time_flown_s, ended, track_points, pass_nm, pass_fail, score
grep -q ',,[0-9]*,window closed,,,,0.000$' <<<"$row" || fail "the row is not ended \"window closed\" without a miss: $row"
seconds=$(awk -F, '{ print $14 }' <<<"$row")
[ "$seconds" -ge 2 ] || fail "the row gives $seconds seconds flown, though the aircraft flew for a few: $row"
echo "Alt+F4 in flight leaves the row: $row"

# The recording is whole: its last line is the end, and it replays to it.
tail -n 1 "$work/flight.zekrec" | grep -q '^end ' || fail "the recording does not end with its end line"
"$zek" --headless --replay "$work/flight.zekrec" --pictures "$work/pictures" >"$work/replay.log" 2>&1 ||
  fail "the recording did not replay: $(cat "$work/replay.log")"
[ ! -s "$work/replay.log" ] || fail "the replay said something: $(cat "$work/replay.log")"
echo "the recording replays to its end"

"$zek" --debrief "$work/site" "$work/flight.zekrec" >"$work/debrief.log" 2>&1 ||
  fail "the debrief of the recording failed: $(cat "$work/debrief.log")"
debriefed=$(sed -n 2p "$work/site/results.csv" | tr -d '\r')
[ "$debriefed" = "$row" ] || fail "the debrief's row differs from the one written live: $debriefed"
echo "the debrief gives the same row"
