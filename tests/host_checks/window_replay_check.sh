#!/usr/bin/env bash
# Recording in the real window and replaying it: a session typed into the window on a virtual X
# server with --record (title, pages, the setup menu with edits, a run with H, C, V and G, the end
# report, the closing view, "another? no"), captured at several moments, then replayed headless:
# every capture is one of the replay's pictures of the same session time (the input cursor
# masked). Also: a window killed with SIGKILL leaves a recording that replays up to its last line,
# and the window's own replay keeps to the recorded pace, ignores keys and ends on ESC.
#   bash window_replay_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail
# shellcheck source=../../tools/xvfb_display.sh
source "$2/tools/xvfb_display.sh"

zek=$1
build_dir=$3
work="$build_dir/window_replay_check"
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)  # absolute, as XDG_CONFIG_HOME must be
# The window opens at a whole multiple of the picture, remembered in a scratch config folder.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/zek"
printf 'window = 1280x875\nfullscreen = no\n' >"$XDG_CONFIG_HOME/zek/window.conf"

xvfb_pid='' wm_pid='' zek_pid=''
StopOnExit zek_pid wm_pid xvfb_pid

fail() {
  echo "window replay check: $*" >&2
  exit 1
}

StartVirtualDesktop "$work" || fail "$desktop_problem"

time_of_day() { date +%H:%M:%S.%N | awk -F: '{ printf "%.3f\n", $1 * 3600 + $2 * 60 + $3 }'; }

# shellcheck source=../../tools/window_session.sh
source "$2/tools/window_session.sh"

captures=()
capture() { # $1: name; the window's inside, with the time of day before and after
  local before after
  before=$(time_of_day)
  import -window "$wid" -depth 8 "ppm:$work/$1.ppm"
  after=$(time_of_day)
  captures+=("$1 $before $after")
}
key() { xdotool key --clearmodifiers "$@"; }
typed() { xdotool type --delay 80 "$1"; }

# ---- The session, recorded ----
start_zek --record "$work/session.zekrec" --student "Lt. Kim"
sleep 3
capture title
sleep 3
capture page1
key y; sleep 0.3; key Down; sleep 0.3; key F1; sleep 0.3
key Return
sleep 0.8
capture setup
typed 3; key Return; typed 90; key Return
typed 4; key Return; typed 20; key Return
sleep 0.5
capture setup_edited
typed 12; key Return
sleep 6.5
capture run_start
typed h; sleep 0.3; typed 010; key Return
sleep 0.6
typed c; sleep 0.3; typed 020; key Return
sleep 0.6
capture run_entries
typed v
sleep 0.5
capture vectors
typed x
sleep 0.5
typed g
sleep 0.6
capture view_in_flight
typed x
sleep 0.6
key Escape
sleep 0.6
capture report
typed x
sleep 0.6
capture view
typed x
sleep 0.6
capture another
typed n; key Return
wait_for_end '"another? no"'
tail -1 "$work/session.zekrec" | grep -q '^[0-9. =e+-]*end [0-9a-f]\{8\}$' ||
  fail "the recording does not end with its end line: $(tail -1 "$work/session.zekrec")"

# ---- Replayed headless: each capture is the replay's picture of its session time ----
"$zek" --headless --replay "$work/session.zekrec" --pictures "$work/pictures" --every 0.05 2>"$work/replay.log" ||
  fail "the headless replay failed: $(cat "$work/replay.log")"
clock_start=$(sed -n '2s/^clock \([0-9.e+-]*\) .*/\1/p' "$work/session.zekrec")
[ -n "$clock_start" ] || fail "the recording has no start clock on its second line"
for entry in "${captures[@]}"; do
  read -r name before after <<<"$entry"
  # The pictures within 0.3 s of the capture, the nearest first.
  mapfile -t candidates < <(
    for picture in "$work"/pictures/t*.png; do
      moment=${picture##*/t}
      echo "${moment%.png} $picture"
    done | awk -v b="$before" -v a="$after" -v s="$clock_start" '
      { m = $1 + 0; mid = (b + a) / 2 - s; d = m > mid ? m - mid : mid - m }
      m >= b - s - 0.3 && m <= a - s + 0.3 { print d, $2 }' | sort -n | cut -d' ' -f2)
  [ ${#candidates[@]} -gt 0 ] || fail "the replay has no picture near the moment of $name"
  found=$("${window_compare[@]}" pick "$work/$name.ppm" all "${candidates[@]}") ||
    fail "the window's $name is none of the replay's ${#candidates[@]} pictures around its session time"
  echo "the window's $name is the replay's ${found##*/}"
done
grep -q 'Lt. Kim' "$work/pictures/run-1-debrief.svg" || fail "the replay's debrief map does not name the student"

# ---- Killed: the recording replays as far as it goes, and says it stops early ----
start_zek --record "$work/killed.zekrec"
sleep 1.5
# Typed during the title, so the recording has a key before it is cut: once it is on the disk.
recorded_key "$work/killed.zekrec" y ' y '
kill -KILL "$zek_pid"
wait "$zek_pid" 2>/dev/null || true
zek_pid=''
grep -q ' y [0-9a-f]\{8\}$' "$work/killed.zekrec" || fail "the killed window's recording lacks the key typed a second before"
status=0
"$zek" --headless --replay "$work/killed.zekrec" --pictures "$work/killed" 2>"$work/killed.log" || status=$?
[ "$status" -eq 0 ] || fail "the killed window's recording replayed with status $status: $(cat "$work/killed.log")"
[ "$(wc -l <"$work/killed.log")" -eq 1 ] && grep -q 'the recording stops early' "$work/killed.log" ||
  fail "the killed window's recording did not say it stops early: $(cat "$work/killed.log")"
echo "a killed window's recording replays up to its last line"

# ---- The window's own replay: the recorded pace, keys ignored, ESC ends it ----
# Each capture is timed by the replay's clock in its time bar: at each, the picture above the bar
# is the headless one of the moment the bar gives, and the bar's clock goes at the real clock's pace.
start_zek --replay "$work/session.zekrec"
# replay_at NAME SECONDS: once the bar says SECONDS or more, the picture is one of the headless
# pictures within 0.3 s of the bar's moment; sets the bar's and the real clock's moments. A
# replay starved of the processor catches up on the waits it passed at once, with the bar
# already at the moment it must get to: such a capture is taken again, until the program has
# caught up, within twenty seconds.
replay_at() {
  local name=$1 deadline=$((SECONDS + 20))
  until_bar "$name" '' "$2"
  while :; do
    mapfile -t candidates < <(ls "$work"/pictures/t*.png | awk -v s="$bar_seconds" '
      { m = $0; sub(/.*\/t/, "", m); sub(/\.png$/, "", m); d = m - s } d >= -0.3 && d <= 0.3')
    [ ${#candidates[@]} -gt 0 ] || fail "the replay has no picture near $bar_seconds s"
    found=$("${window_compare[@]}" pick "$work/$name.ppm" above:22 "${candidates[@]}") && break
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "the window's replay at $bar_seconds s ($name) is none of the headless pictures within 0.3 s"
    until_bar "$name" '' "$2"
  done
  echo "the window's replay at $bar_seconds s is the replay's ${found##*/}"
  replay_seconds=$bar_seconds
  real_before=$capture_before real_after=$capture_after
}
replay_at replay_typing 2
typed 'yq'; key Return  # ignored
first_seconds=$replay_seconds first_before=$real_before first_after=$real_after
replay_at replay_title 3.5
replay_at replay_page1 6.5
# From the first capture to the last the bar's clock went on as much as the real clock did,
# within the captures' own spans, the bar's tenths and 0.3 s. A bar that a starved program has
# not drawn again for a while lags: the last capture is then taken again, within twenty seconds.
kept_pace() {
  awk -v s1="$first_seconds" -v s2="$replay_seconds" -v b1="$first_before" -v a1="$first_after" \
    -v b2="$real_before" -v a2="$real_after" 'BEGIN {
      d = s2 - s1; low = b2 - a1 - 0.4; high = a2 - b1 + 0.4
      printf "the replay went %.1f s in %.2f to %.2f s of real time\n", d, b2 - a1, a2 - b1
      exit !(d >= low && d <= high) }'
}
pace_deadline=$((SECONDS + 20))
until kept_pace; do
  [ "$SECONDS" -lt "$pace_deadline" ] || fail "the window's replay does not keep the recorded pace"
  replay_at replay_page1 6.5
done
key Escape
wait_for_end "ESC in the replay"
echo "the window's replay keeps the pace, ignores keys and ends on ESC"
echo "window replay check passed"
