#!/usr/bin/env bash
# The window's replay player on a virtual X server: paused, seeked back and forth (arrows, PgUp,
# PgDn, Home, End, Shift+N), sped up; at each stop the picture above the time bar is the
# headless replay's picture of that moment, and the bar shows the runs below the picture. T
# takes the controls after a seek backwards, and --take-over SECONDS in the God's-eye view: the
# keys typed then fly the run, and the new recording (--record) replays as one session, to the
# end report the window showed, its replayed part the same as the original's.
#   bash window_player_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail
# shellcheck source=../../tools/xvfb_display.sh
source "$2/tools/xvfb_display.sh"

zek=$1
build_dir=$3
bar=22  # the time bar's rows at the foot of the window
work="$build_dir/window_player_check"
rm -rf "$work"
mkdir -p "$work"

xvfb_pid='' wm_pid='' zek_pid=''
StopOnExit zek_pid wm_pid xvfb_pid

fail() {
  echo "window player check: $*" >&2
  exit 1
}

StartVirtualDesktop "$work" || fail "$desktop_problem"

# shellcheck source=../../tools/window_session.sh
source "$2/tools/window_session.sh"

key() { xdotool key --clearmodifiers "$@"; }

# at NAME PATTERN PICTURE...: once the time bar says PATTERN, the capture NAME above the bar is
# one of the headless pictures named.
at() {
  local name=$1 pattern=$2
  shift 2
  until_bar "$name" "$pattern"
  until_picture "$name" "above:$bar" "$@"
  echo "the player at $name ($bar_words) shows the replay's ${shown##*/}"
}

# ---- The recordings, made headless: a quick start, a new heading at 12.5 s that ends the run ----
cat >"$work/flight.script" <<'EOF'
wait 4.5
type 360\n1\n360\n0\n90\n10\n180\n3\n90\n
wait 8
type h
wait 0.5
type 180\n
wait 120
type x
wait 1
type x
wait 1
type n\n
wait 2
EOF
# The God's-eye view from 12.5 s to 15.5 s.
sed 's/^type h$/type g/; s/^wait 0.5$/wait 3/; s/^type 180\\n$/type x/' "$work/flight.script" >"$work/view.script"
for name in flight view; do
  "$zek" --headless --script "$work/$name.script" --record "$work/$name.zekrec" q 2>"$work/err.txt" ||
    fail "the $name session did not run: $(cat "$work/err.txt")"
  "$zek" --headless --replay "$work/$name.zekrec" --pictures "$work/$name" --every 0.5 2>"$work/err.txt" ||
    fail "the $name session does not replay: $(cat "$work/err.txt")"
done
p="$work/flight"
# The flight's pictures every tenth of a second, for a stop at a moment the bar gives.
"$zek" --headless --replay "$work/flight.zekrec" --pictures "$work/flight-fine" --every 0.1 2>"$work/err.txt" ||
  fail "the flight session does not replay: $(cat "$work/err.txt")"
p_fine="$work/flight-fine"

# ---- Paused, seeked back and forth: each stop is the headless picture of its moment ----
start_zek --replay "$work/flight.zekrec" --record "$work/taken.zekrec"
key space Home
at home '^0:00:00\.0 .*paused' "$p/t000000.png"
key Right Right Right
at right30 '^0:00:30\.0 .*paused' "$p/t000030.png"
key Next
at pgdn90 '^0:01:30\.0 .*paused' "$p/t000090.png"
key Left
at left80 '^0:01:20\.0 .*paused' "$p/t000080.png"
key Prior
at pgup20 '^0:00:20\.0 .*paused' "$p/t000020.png"
key n Right  # no run starts after 20 s: N leaves it there, so the next 10 s seek gives 30 s
at no_next_run '^0:00:30\.0 .*paused' "$p/t000030.png"
key shift+n
at run_start '^0:00:0[45]\.[0-9] .*run 1 of 1  paused' "$p"/t00000[45]*.png
key End
at end ' end ' "$(ls "$p"/t*.png | sort | tail -1)"
end_words=$bar_words
key Right minus  # nothing after the end; the speed's change says the program took the keys
at still_end '1/2x .* end ' "$(ls "$p"/t*.png | sort | tail -1)"
[ "${bar_words%% *}" = "${end_words%% *}" ] || fail "Right after the end moved the player: \"$end_words\", then \"$bar_words\""
# The bar: the run's span in cyan below the picture, and nothing of it in the picture's rows.
python3 - "$work/end.ppm" "$bar" <<'EOF' || fail "the time bar does not show the run below the picture"
import sys
sys.path.insert(0, __import__("os").path.dirname(sys.argv[0]) or ".")
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)
width, height = int(fields[1]), int(fields[2])
pixels = fields[4]
bar = int(sys.argv[2])
def row(y):
    return pixels[y * width * 3:(y + 1) * width * 3]
cyan = b"\x00\xaa\xaa"
in_bar = sum(row(y).count(cyan) for y in range(height - bar, height))
sys.exit(0 if in_bar > width // 2 else 1)
EOF
# Faster: from the start at 4x (1/2x, then three steps up). Between two captures while it plays,
# the bar's clock goes on four times as much as the real clock, within the captures' own spans,
# the bar's tenths and 0.3 s of real time (a bar not yet drawn again); paused then, the picture is
# the headless one of the moment the bar shows.
playing=' 4x  (run [0-9]+ of [0-9]+  )?\(T takes over\)$'
key Home plus plus plus space
until_bar fast_from "$playing" 1
from_seconds=$bar_seconds from_before=$capture_before from_after=$capture_after
until_bar fast_to "$playing" "$(awk -v s="$from_seconds" 'BEGIN { print s + 16 }')"
awk -v s1="$from_seconds" -v s2="$bar_seconds" -v b1="$from_before" -v a1="$from_after" \
  -v b2="$capture_before" -v a2="$capture_after" 'BEGIN {
    d = s2 - s1; low = 4 * (b2 - a1 - 0.3) - 0.1; high = 4 * (a2 - b1 + 0.3) + 0.1
    printf "at 4x the player went %.1f s in %.2f to %.2f s of real time\n", d, b2 - a1, a2 - b1
    exit !(d >= low && d <= high) }' || fail "the player does not play at 4x"
key space
until_bar fast ' 4x .*paused' 17
mapfile -t near < <(ls "$p_fine"/t*.png | awk -v s="$bar_seconds" '
  { m = $0; sub(/.*\/t/, "", m); sub(/\.png$/, "", m); d = m - s } d > -0.15 && d < 0.15')
until_picture fast "above:$bar" "${near[@]}"
echo "the player paused at 4x ($bar_words) shows the replay's ${shown##*/}"

# ---- T after a seek backwards: the keys fly on, the new recording replays as one session ----
key Home Right Right Left  # 20 s, then back to 10 s (in flight): replayed again from the start
at before_take_over '^0:00:10\.0 .*paused' "$p/t000010.png"
key t
until_bar taking_over 'taken over'
recorded_key "$work/taken.zekrec" h ' h '
xdotool type --delay 80 045
key Return
sleep 1
recorded_key "$work/taken.zekrec" Escape '\x1b'
settled_capture taken-report
recorded_key "$work/taken.zekrec" x ' x '
recorded_key "$work/taken.zekrec" x ' x '
xdotool type n
key Return
wait_for_end 'the taken-over session'
# taken_replay NAME REC ORIGINAL SECONDS: REC replays as one session to the report the window
# showed (capture NAME-report), its pictures before SECONDS those of the ORIGINAL recording's.
taken_replay() {
  local name=$1 rec=$2 original=$3 seconds=$4
  "$zek" --headless --replay "$rec" --pictures "$work/$name" --every 0.5 2>"$work/err.txt" && [ ! -s "$work/err.txt" ] ||
    fail "the $name recording does not replay as one session: $(cat "$work/err.txt")"
  local area="above:$bar"
  [ "$name" = view-taken ] && area=all
  "${window_compare[@]}" compare "$work/$name-report.ppm" "$area" "$work/$name/run-1-end.png" >/dev/null ||
    fail "the $name recording's end report is not the one the window showed"
  for picture in "$original"/t*.png; do
    moment=${picture##*/t}
    moment=${moment%.png}
    awk -v m="$moment" -v s="$seconds" 'BEGIN { exit !(m + 0 < s) }' || continue
    cmp -s "$picture" "$work/$name/${picture##*/}" || fail "the $name recording's replayed part differs at ${picture##*/}"
  done
  cmp -s "$original/run-1-end.png" "$work/$name/run-1-end.png" &&
    fail "the $name recording flies on to the original's report: the keys after the take-over are not in it"
  echo "the $name recording replays as one session to the report the window showed"
}
taken_replay taken "$work/taken.zekrec" "$p" 10

# ---- --take-over in the God's-eye view: the window goes on from it with the window's keys ----
start_zek --replay "$work/view.zekrec" --take-over 14 --record "$work/view-taken.zekrec"
until_picture view_taken all "$work/view/t000014.png"
recorded_key "$work/view-taken.zekrec" x ' x '
recorded_key "$work/view-taken.zekrec" h ' h '
xdotool type --delay 80 045
key Return
sleep 1
recorded_key "$work/view-taken.zekrec" Escape '\x1b'
settled_capture view-taken-report
recorded_key "$work/view-taken.zekrec" x ' x '
recorded_key "$work/view-taken.zekrec" x ' x '
xdotool type n
key Return
wait_for_end 'the session taken over in the view'
taken_replay view-taken "$work/view-taken.zekrec" "$work/view" 14
echo "window player check passed"
