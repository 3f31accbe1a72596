#!/usr/bin/env bash
# Taking a replay over (--take-over SECONDS with --script): a recording taken over at a moment
# and given the keys a live session had from there goes on exactly as that session did: the
# same end report, and a new recording (--record) equal byte for byte to the live one, which
# replays as one session. Taken over in flight with a new heading, in a setup editor and in the
# God's-eye view; a recording cut short is taken over where it stops; a moment past the end,
# and the option combinations that do not go, are refused with one line and status 2.
#   check_take_over.sh ZEK
set -u

if [ $# -ne 1 ]; then
  echo "usage: check_take_over.sh ZEK" >&2
  exit 2
fi
zek=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# scenario NAME TEXT SECONDS: NAME.head is the part the recording and the live session share, up
# to SECONDS of session time; NAME.tail what the live session does next, NAME.other what the
# recording did instead. The live session's text dumps are named live-*, the taken-over ones taken-*.
scenario() {
  local name=$1 text=$2 at=$3
  cat "$name.head" "$name.tail" >"$name.live.script"
  cat "$name.head" "$name.other" >"$name.orig.script"
  sed 's/@/taken-/' "$name.tail" >"$name.taken.script"
  sed -i 's/@/live-/' "$name.live.script"
  sed -i 's/@/orig-/' "$name.orig.script"
  "$zek" --headless --script "$name.live.script" --record "$name.live.zekrec" --student "Lt. Kim" $text 2>err.txt ||
    fail "$name: the live session did not run: $(cat err.txt)"
  "$zek" --headless --script "$name.orig.script" --record "$name.orig.zekrec" --student "Lt. Kim" $text 2>err.txt ||
    fail "$name: the recorded session did not run: $(cat err.txt)"
  cmp -s "$name.live.zekrec" "$name.orig.zekrec" && fail "$name: the recording to take over is the live session itself"
  if ! "$zek" --headless --replay "$name.orig.zekrec" --take-over "$at" --script "$name.taken.script" \
         --record "$name.new.zekrec" 2>err.txt || [ -s err.txt ]; then
    fail "$name: the take-over did not come through cleanly: $(cat err.txt)"
    return
  fi
  for dump in "live-$name"-*.txt; do
    [ -e "$dump" ] || { fail "$name: the live session wrote no text dump"; break; }
    cmp -s "$dump" "taken-${dump#live-}" || fail "$name: the taken-over ${dump#live-} is not the live session's"
  done
  cmp -s "$name.live.zekrec" "$name.new.zekrec" ||
    fail "$name: the taken-over session's recording is not the live session's: $(diff "$name.live.zekrec" "$name.new.zekrec" | head -4)"
  "$zek" --headless --replay "$name.new.zekrec" --pictures "$name.pictures" 2>err.txt && [ ! -s err.txt ] ||
    fail "$name: the taken-over session's recording does not replay as one session: $(cat err.txt)"
  echo "$name: taken over at $at s, it went on as the live session did"
}

# ---- In flight: the quick start, a new heading typed after the take-over at 12.5 s ----
cat >flight.head <<'EOF'
wait 4.5
type 360\n1\n360\n0\n90\n10\n180\n3\n90\n
wait 8
EOF
cat >flight.tail <<'EOF'
type h
wait 0.5
type 090\n
wait 120
text @flight-report.txt
type x
wait 1
type x
wait 1
type n\n
wait 2
EOF
sed 's/090/180/' flight.tail >flight.other
scenario flight q 12.5
grep -q 'Distance from fix: *3.00' live-flight-report.txt ||
  fail "the live run's report is not the closed form's 3.00 NM: $(grep Distance live-flight-report.txt)"
cmp -s live-flight-report.txt orig-flight-report.txt && fail "the recording taken over flew to the same report anyway"

# ---- In a setup editor: the fix's bearing being typed when the replay is taken over ----
cat >editor.head <<'EOF'
wait 4.5
type abcd
wait 0.5
type 3\n
wait 1
EOF
cat >editor.tail <<'EOF'
type 90\n
type 4\n20\n
wait 0.5
text @editor-set.txt
type 12\n
wait 6.5
text @editor-run.txt
type \e
wait 1
text @editor-report.txt
EOF
sed 's/^type 90\\n$/type 45\\n/' editor.tail >editor.other
scenario editor "" 6

# ---- In the God's-eye view during the run ----
cat >view.head <<'EOF'
wait 4.5
type 360\n1\n360\n0\n90\n10\n180\n3\n90\n
wait 8
type g
wait 2
EOF
cat >view.tail <<'EOF'
text @view-shown.txt
type x
wait 1
type h
wait 0.5
type 045\n
wait 30
text @view-run.txt
EOF
sed 's/045/135/' view.tail >view.other
scenario view q 14.5

# ---- A recording cut short is taken over where it stops ----
lines=$(wc -l <flight.orig.zekrec)
head -n $((lines / 2)) flight.orig.zekrec >cut.zekrec
printf 'wait 5\ntext cut-after.txt\n' >cut.script
if "$zek" --headless --replay cut.zekrec --take-over 100000 --script cut.script --record cut-new.zekrec 2>err.txt &&
   [ ! -s err.txt ]; then
  [ -s cut-after.txt ] || fail "the cut recording's take-over ran no script"
  tail -1 cut-new.zekrec | grep -q '^\(.* \)\{0,1\}end [0-9a-f]\{8\}$' || fail "the new recording of a cut one has no end line"
  "$zek" --headless --replay cut-new.zekrec 2>err.txt && [ ! -s err.txt ] ||
    fail "the new recording of a cut one does not replay: $(cat err.txt)"
else
  fail "a cut recording was not taken over where it stops: $(cat err.txt)"
fi

# ---- Refused: one line on standard error, status 2 ----
expect() {
  local want=$1 fragment=$2
  shift 2
  "$zek" "$@" >out.txt 2>err.txt
  local status=$?
  if [ $status -ne "$want" ] || [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q '^zek: ' err.txt ||
     ! grep -qF -- "$fragment" err.txt; then
    fail "zek $* gave status $status (wanted $want) and on standard error: $(cat err.txt) (wanted: $fragment)"
  fi
}
expect 2 "there is nothing to take over" --headless --replay flight.orig.zekrec --take-over 1000 --script flight.taken.script
expect 2 "--take-over needs --replay" --headless --script flight.taken.script --take-over 10
expect 2 "--headless --take-over needs --script" --headless --replay flight.orig.zekrec --take-over 10
expect 2 "--take-over needs seconds of session time" --headless --replay flight.orig.zekrec --take-over -3 --script flight.taken.script
expect 2 "--take-over needs seconds of session time" --headless --replay flight.orig.zekrec --take-over soon --script flight.taken.script
expect 2 "--take-over is given twice" --headless --replay flight.orig.zekrec --take-over 1 --take-over 2 --script flight.taken.script
expect 2 "--record names the recording being replayed" --headless --replay flight.orig.zekrec --take-over 10 --script flight.taken.script --record ./flight.orig.zekrec
expect 2 "--replay cannot go with --script" --headless --replay flight.orig.zekrec --script flight.taken.script
expect 2 "--script needs --headless" --replay flight.orig.zekrec --take-over 10 --script flight.taken.script
expect 2 "--replay cannot go with --clock" --headless --replay flight.orig.zekrec --take-over 10 --script flight.taken.script --clock 5
expect 2 "--debrief cannot go with --take-over" --debrief out flight.orig.zekrec --take-over 10

exit $failed
