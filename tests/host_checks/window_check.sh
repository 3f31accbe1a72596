#!/usr/bin/env bash
# The trainer's real window on a virtual X server: keys typed at known moments, and each screen
# captured from the window compared, pixel for pixel, with the headless front end's picture for the
# same keys. The window shows the picture with pixels 1.25 times as tall as wide, so the compass
# card's outer ring must measure round; with --aspect 4:3 at the classic proportions. Also: full
# screen on F11 and off on Alt+Enter, --fullscreen, the smallest size the window takes, a clean end
# on the window's close button, SIGINT and SIGTERM, and a refusal when there is no display.
#   bash window_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail
# shellcheck source=../../tools/xvfb_display.sh
source "$2/tools/xvfb_display.sh"

zek=$1
build_dir=$3
work="$build_dir/window_check"
rm -rf "$work"
mkdir -p "$work/headless"
work=$(cd "$work" && pwd)  # absolute, as XDG_CONFIG_HOME must be

xvfb_pid='' wm_pid='' zek_pid=''
StopOnExit zek_pid wm_pid xvfb_pid

fail() {
  echo "window check: $*" >&2
  exit 1
}

# A free display with a window manager, as on any desktop: full screen is its business.
StartVirtualDesktop "$work" || fail "$desktop_problem"

seconds_now() { date +%s.%N; }
time_of_day() { date +%H:%M:%S.%N | awk -F: '{ printf "%.3f\n", $1 * 3600 + $2 * 60 + $3 }'; }
sleep_until() { # $1: seconds since launch
  local delay
  delay=$(awk -v t="$1" -v start="$launched" -v now="$(seconds_now)" 'BEGIN { d = start + t - now; print (d > 0 ? d : 0) }')
  sleep "$delay"
}

# Every session starts from the same remembered window (in a scratch config folder, never the
# real one): the sizes whose pictures are compared here, whole multiples of the picture.
export XDG_CONFIG_HOME="$work/config"
remembered_window() {
  mkdir -p "$XDG_CONFIG_HOME/zek"
  printf 'window = 1280x875\nwindow_4:3 = 1280x960\nfullscreen = no\n' >"$XDG_CONFIG_HOME/zek/window.conf"
}

# Starts zek with the given arguments and waits for its window; sets zek_pid, wid, launched.
start_zek() {
  remembered_window
  "$zek" "$@" >"$work/zek.log" 2>&1 &
  zek_pid=$!
  launched=$(seconds_now)
  wid=''
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^ZEK$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    kill -0 "$zek_pid" 2>/dev/null || fail "zek ended before its window opened: $(cat "$work/zek.log")"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window titled ZEK within 10 seconds"
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
}

# Waits up to 3 seconds for zek to end and checks that it ended cleanly.
expect_clean_end() { # $1: what ended it
  local status=''
  for _ in $(seq 30); do
    if ! kill -0 "$zek_pid" 2>/dev/null; then
      wait "$zek_pid" && status=0 || status=$?
      break
    fi
    sleep 0.1
  done
  [ -n "$status" ] || fail "zek still runs 3 seconds after $1"
  [ "$status" -eq 0 ] || fail "zek ended with status $status after $1: $(cat "$work/zek.log")"
  zek_pid=''
  echo "ends cleanly on $1"
}

capture() { # $1: name; the inside of the window, as the student sees it
  import -window "$wid" -depth 8 "ppm:$work/$1.ppm"
}
capture_size() { head -c 20 "$work/$1.ppm" | awk 'NR == 2 { print $1 "x" $2 }'; }
same() { # $1: capture name, $2: headless picture name, then options
  local capture_name=$1 picture=$2
  shift 2
  "${window_compare[@]}" compare "$work/$capture_name.ppm" all "$work/headless/$picture.png" "$@" ||
    fail "the window's $capture_name differs from the headless picture"
}
key() { xdotool key --clearmodifiers "$@"; }
window_size() { xdotool getwindowgeometry "$wid" | awk '/Geometry/ { print $2 }'; }

# The outer ring of the compass card on a run screen capture: width and height
# in window pixels, and whether height / width lies in [low, high].
check_ring() { # $1: capture name, $2 low, $3 high, $4: what the proportions should do
  local extent width height
  extent=$("${window_compare[@]}" ring "$work/$1.ppm") || fail "no compass card in $1"
  read -r width height <<<"$extent"
  awk -v w="$width" -v h="$height" -v low="$2" -v high="$3" 'BEGIN { exit !(h / w >= low && h / w <= high) }' ||
    fail "the outer ring in $1 is $width x $height window pixels: $4"
  echo "outer ring in $1: $width wide, $height high ($(awk -v w="$width" -v h="$height" 'BEGIN { printf "%+.2f %%", (h / w - 1) * 100 }') in height)"
}

# The window shrinks to the picture at its own width and no further.
check_smallest() { # $1: the smallest size, WxH
  xdotool windowsize --sync "$wid" 300 200 2>/dev/null || xdotool windowsize "$wid" 300 200
  sleep 1
  [ "$(window_size)" = "$1" ] || fail "the window shrank to $(window_size), not to its smallest size $1"
  echo "the window shrinks to $1 and no further"
}

# ---- Session 1: title, instruction pages, setup menu in three window states, a run ----
start_zek
[ "$(window_size)" = 1280x875 ] ||
  fail "the window opened at $(window_size), not at the remembered 1280x875"

sleep_until 3
capture title
sleep_until 5.5
capture page1
key y
sleep 0.4
capture page2
key Down
sleep 0.4
capture page3
key F1
sleep 0.4
capture page4
enter_before=$(time_of_day)
key Return
enter_after=$(time_of_day)
sleep 0.8
capture setup

key F11
sleep 1.2
capture setup_full
key alt+Return
sleep 1.2
capture setup_back
xdotool windowsize --sync "$wid" 1000 700 2>/dev/null || xdotool windowsize "$wid" 1000 700
sleep 1
capture setup_odd
check_smallest 640x438
capture setup_smallest
xdotool windowsize --sync "$wid" 1280 875 2>/dev/null || xdotool windowsize "$wid" 1280 875
sleep 1

xdotool type --delay 60 12
key Return
run_started=$(awk -v start="$launched" -v now="$(seconds_now)" 'BEGIN { print now - start }')
sleep_until "$(awk -v t="$run_started" 'BEGIN { print t + 2 }')"
capture run_start
sleep_until "$(awk -v t="$run_started" 'BEGIN { print t + 9 }')"
capture run_later

key alt+F4  # the window manager's close
expect_clean_end "closing the window"

# ---- The same keys headless. The exercise is dealt from the clock when the last page is passed:
# find the headless clock at which the window's exercise is dealt, among the clock ticks around
# the moment the key was sent. ----
ticks_per_second=18.2065
first_tick=$(awk -v t="$enter_before" -v r=$ticks_per_second 'BEGIN { printf "%d\n", (t - 0.3) * r }')
last_tick=$(awk -v t="$enter_after" -v r=$ticks_per_second 'BEGIN { printf "%d\n", (t + 0.8) * r }')
pages_script='wait 3
wait 2.5
type y
key DOWN
key F1
key ENTER'
candidates=()
for tick in $(seq "$first_tick" "$last_tick"); do
  clock=$(awk -v n="$tick" -v r=$ticks_per_second 'BEGIN { printf "%.6f\n", (n + 0.5) / r - 5.5 }')
  awk -v c="$clock" 'BEGIN { exit !(c >= 0) }' || continue
  picture="$work/headless/setup_at_$clock.png"
  printf '%s\nscreen %s\nquit\n' "$pages_script" "$picture" >"$work/headless/find.script"
  "$zek" --headless --script "$work/headless/find.script" --clock "$clock"
  candidates+=("$picture")
done
[ ${#candidates[@]} -gt 0 ] || fail "no clock to look for the exercise at (is it just after midnight?)"
found=$("${window_compare[@]}" pick "$work/setup.ppm" all "${candidates[@]}") ||
  fail "the window's setup menu matches no headless setup menu dealt between clock ticks $first_tick and $last_tick"
clock=$(basename "$found" .png)
clock=${clock#setup_at_}
echo "the window dealt the exercise of headless clock $clock"

cat >"$work/headless/session.script" <<SCRIPT
wait 3
screen $work/headless/title.png
wait 2.5
screen $work/headless/page1.png
type y
screen $work/headless/page2.png
key DOWN
screen $work/headless/page3.png
key F1
screen $work/headless/page4.png
key ENTER
screen $work/headless/setup.png
type 12\n
wait 2
screen $work/headless/run_start.png
wait 7
screen $work/headless/run_later.png
quit
SCRIPT
"$zek" --headless --script "$work/headless/session.script" --clock "$clock"

same title title
same page1 page1
same page2 page2
same page3 page3
same page4 page4
same setup setup --cursor
[ "$(capture_size setup_full)" = 1920x1440 ] || fail "F11 did not fill the 1920x1440 screen: $(capture_size setup_full)"
same setup_full setup --cursor
[ "$(capture_size setup_back)" = 1280x875 ] || fail "Alt+Enter did not bring back the 1280x875 window: $(capture_size setup_back)"
same setup_back setup --cursor
[ "$(capture_size setup_odd)" = 1000x700 ] || fail "the window was not resized to 1000x700: $(capture_size setup_odd)"
# Between whole multiples the last step filters, so a few sampled pixels meet a neighbour's colour.
same setup_odd setup --tolerance 0.02
[ "$(capture_size setup_smallest)" = 640x438 ] || fail "the smallest window is $(capture_size setup_smallest), not 640x438"
same setup_smallest setup --cursor
same run_start run_start
check_ring run_start 0.99 1.01 "not round within 1 %"
# A few seconds into the run the real clock has flown the aircraft a little more or less.
same run_later run_later --tolerance 0.01

# ---- Session 2: the classic 4:3 proportions. The title is the same picture as headless; on the
# run screen the card is about 9.6 % taller than wide. ----
start_zek --aspect 4:3
[ "$(window_size)" = 1280x960 ] ||
  fail "with --aspect 4:3 the window opened at $(window_size), not at the remembered 1280x960"
sleep_until 3
capture classic_title
sleep_until 5
key a b c d
sleep 0.5
xdotool type --delay 60 12
key Return
sleep 2
capture classic_run
check_smallest 640x480
key alt+F4
expect_clean_end "closing the 4:3 window"
printf 'wait 3\nscreen %s\nquit\n' "$work/headless/classic_title.png" >"$work/headless/classic_title.script"
"$zek" --headless --script "$work/headless/classic_title.script"
same classic_title classic_title --aspect 4:3
check_ring classic_run 1.08 1.11 "not about 9.6 % taller than wide, as at 4:3"

# ---- Session 3 and 4: --fullscreen, and the two signals ----
start_zek --fullscreen
sleep_until 3
capture full_title
[ "$(capture_size full_title)" = 1920x1440 ] || fail "--fullscreen did not fill the screen: $(capture_size full_title)"
same full_title title
kill -INT "$zek_pid"
expect_clean_end SIGINT

start_zek
sleep 1
kill -TERM "$zek_pid"
expect_clean_end SIGTERM

# ---- Session 4: an exercise in the window, closed on its report: the results row is kept ----
# At 999 knots and slew 9.9 the first tick carries the aircraft 4 NM past the fix.
printf 'title = "Window check"\nairspeed = 999\nslew = 9.9\nfix = "360/2"\nstart = "180/2"\nheading = 360\n' >"$work/window.toml"
printf 'notes = "Climb to the fix: the check reads these words on the page before the session."\n' >>"$work/window.toml"
start_zek --exercise "$work/window.toml" --results "$work/window.csv"
# First the exercise's own page, until a key; then the session as usual.
sleep 1.5
capture exercise_page
"${window_compare[@]}" compare "$work/exercise_page.ppm" all "$work/headless/title.png" >/dev/null 2>&1 &&
  fail "the window showed the title, not the exercise's page"
key space
launched=$(seconds_now)
sleep_until 5.5
key y
sleep 0.4
key Down
sleep 0.4
key F1
sleep 0.4
key Return
sleep 0.8
capture exercise_setup
xdotool type --delay 60 12
key Return
sleep 9
key alt+F4
expect_clean_end "closing the window on the report"
grep -qx 'Exercise: Window check' "$work/zek.log" || fail "the exercise's title was not printed: $(cat "$work/zek.log")"
printf 'wait 4.5\ntype abcd\nwait 0.5\nscreen %s\n' "$work/headless/exercise_setup.png" >"$work/headless/exercise.script"
"$zek" --headless --script "$work/headless/exercise.script" --exercise "$work/window.toml" >/dev/null
same exercise_setup exercise_setup --cursor
[ "$(wc -l <"$work/window.csv")" -eq 2 ] || fail "the results file holds $(wc -l <"$work/window.csv") lines, not a header and a row"
sed -n 2p "$work/window.csv" | grep -q ',Window check,999,9.9,360/2,180/2,000/0,.*,4.00,.*,passed the fix,,,,0\.600'$'\r''$' ||
  fail "the run closed on its report left the row: $(sed -n 2p "$work/window.csv")"
echo "flies an exercise and keeps its results row when closed on the report"

# ---- No display at all: a clear refusal, never a window nobody can see ----
status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$zek" 2>&1) || status=$?
[ "$status" -eq 2 ] || fail "without a display zek ended with status $status, not 2 (124: it kept running): $out"
grep -q 'zek: cannot open a window' <<<"$out" || fail "without a display zek did not say it cannot open a window: $out"
echo "refuses to start without a display"

echo "window check passed"
