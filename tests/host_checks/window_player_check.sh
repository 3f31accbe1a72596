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
here=$(cd "$(dirname "$0")" && pwd)
compare=(python3 "$here/window_compare.py")
bar=22  # the time bar's rows at the foot of the window
work="$build_dir/window_player_check"
rm -rf "$work"
mkdir -p "$work"

xvfb_pid='' wm_pid='' zek_pid=''
cleanup() {
  for pid in "$zek_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "window player check: $*" >&2
  exit 1
}

StartVirtualDesktop "$work" || fail "$desktop_problem"

# shellcheck source=../../tools/window_session.sh
source "$2/tools/window_session.sh"

capture() { sleep 0.6; import -window "$wid" -depth 8 "ppm:$work/$1.ppm"; }
key() { xdotool key --clearmodifiers "$@"; }
typed() { xdotool type --delay 80 "$1"; }

# at NAME PICTURE...: the capture NAME, above the bar, is one of the headless pictures named.
at() {
  local name=$1
  shift
  capture "$name"
  found=$("${compare[@]}" pick "$work/$name.ppm" "above:$bar" "$@") ||
    fail "the player's picture at $name is none of: ${*##*/}"
  echo "the player at $name shows the replay's ${found##*/}"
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

# ---- Paused, seeked back and forth: each stop is the headless picture of its moment ----
start_zek --replay "$work/flight.zekrec" --record "$work/taken.zekrec"
key space
key Home
at home "$p/t000000.png"
key Right Right Right
at right30 "$p/t000030.png"
key Next
at pgdn90 "$p/t000090.png"
key Left
at left80 "$p/t000080.png"
key Prior
at pgup20 "$p/t000020.png"
key n  # no run starts after 20 s: nothing moves
at no_next_run "$p/t000020.png"
key shift+n
at run_start "$p"/t00000[45]*.png
key End
at end "$(ls "$p"/t*.png | sort | tail -1)"
key Right  # nothing after the end
at still_end "$(ls "$p"/t*.png | sort | tail -1)"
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
# Faster: from the start at 4x for two seconds of real time, about 8 s of the session.
key Home plus plus space
sleep 2
key space
at fast $(ls "$p"/t00000[4-9]*.png "$p"/t00001[0-4]*.png)

# ---- T after a seek backwards: the keys fly on, the new recording replays as one session ----
key Home Right Right Left  # 20 s, then back to 10 s (in flight): replayed again from the start
at before_take_over "$p/t000010.png"
key t
sleep 0.5
typed h; sleep 0.3; typed 045; key Return
sleep 1
key Escape
capture taken-report
typed x; sleep 0.6; typed x; sleep 0.6; typed n; key Return
wait_for_end 'the taken-over session'
# taken_replay NAME REC ORIGINAL SECONDS: REC replays as one session to the report the window
# showed (capture NAME-report), its pictures before SECONDS those of the ORIGINAL recording's.
taken_replay() {
  local name=$1 rec=$2 original=$3 seconds=$4
  "$zek" --headless --replay "$rec" --pictures "$work/$name" --every 0.5 2>"$work/err.txt" && [ ! -s "$work/err.txt" ] ||
    fail "the $name recording does not replay as one session: $(cat "$work/err.txt")"
  local area="above:$bar"
  [ "$name" = view-taken ] && area=all
  "${compare[@]}" compare "$work/$name-report.ppm" "$area" "$work/$name/run-1-end.png" >/dev/null ||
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
capture view_taken
"${compare[@]}" compare "$work/view_taken.ppm" all "$work/view/t000014.png" >/dev/null ||
  fail "the window taken over at 14 s does not show the God's-eye view of that moment"
typed x; sleep 0.6
typed h; sleep 0.3; typed 045; key Return
sleep 1
key Escape
capture view-taken-report
typed x; sleep 0.6; typed x; sleep 0.6; typed n; key Return
wait_for_end 'the session taken over in the view'
taken_replay view-taken "$work/view-taken.zekrec" "$work/view" 14
echo "window player check passed"
