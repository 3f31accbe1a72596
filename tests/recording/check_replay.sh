#!/usr/bin/env bash
# Recording and replay through the command line: a headless session recorded and
# replayed gives the same pictures as the session's own dumps at the same moments,
# a debrief map whose distance is the report's; refused option combinations and
# bad recordings give one line and status 2 and write nothing; a recording cut
# short replays what it has and says so.
#   check_replay.sh ZEK SOURCE_DIR
set -u

if [ $# -ne 2 ]; then
  echo "usage: check_replay.sh ZEK SOURCE_DIR" >&2
  exit 2
fi
zek=$(realpath "$1")
script=$(realpath "$2/tests/recording/quick_start_debrief.script")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# ---- A session recorded, then replayed with pictures every half second ----
if ! "$zek" --headless --script "$script" --record session.zekrec --student "Lt. Kim" q 2>err.txt; then
  fail "the recorded session did not run: $(cat err.txt)"
fi
head -1 session.zekrec | grep -qx 'zek-recording 1 zek [0-9][0-9.]*' || fail "the first line does not name the format and program: $(head -1 session.zekrec)"
if ! "$zek" --headless --replay session.zekrec --pictures pictures --every 0.5 2>err.txt || [ -s err.txt ]; then
  fail "the replay did not come through cleanly: $(cat err.txt)"
fi
# The session's dumps and the replay's pictures at the same session time (clock - 43200).
for pair in questions:t000004.5 run:t000012.5 vectors:t000013.5 view_in_flight:t000017.5 \
            report:t000140 view:t000141 another:t000142 report:run-1-end view:run-1-view; do
  dump=${pair%%:*} picture=${pair#*:}
  cmp -s "$dump.png" "pictures/$picture.png" || fail "the replay's $picture.png is not the session's $dump.png"
done
# The program ends itself at 142 s, on "another? no".
[ "$(ls pictures | grep -c '^t.*\.png$')" -eq 285 ] || fail "the replay did not write a picture every 0.5 s up to 142 s: $(ls pictures | grep -c '^t')"
# The map's distance is the end report's, and the closed form's 3 NM.
reported=$(grep -o 'Distance from fix: *[0-9.]*' report.txt | grep -o '[0-9.]*$')
[ "$reported" = 3.00 ] || fail "the end report did not give the closed form's 3.00 miles: '$reported'"
grep -q "Distance from fix: $reported NM" pictures/run-1-debrief.svg || fail "the debrief map does not print the report's $reported"
grep -q 'Lt. Kim' pictures/run-1-debrief.svg || fail "the debrief map does not name the student"
ls -d pictures.partial-* >/dev/null 2>&1 && fail "the replay left its unfinished folder behind"

# ---- Options that do not go together, and bad values ----
printf 'wait 1\n' >fine.script
# expect STATUS FRAGMENT ARGUMENTS...: the status, and a fragment of the one line on standard error.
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
expect 2 "--replay cannot go with --script" --headless --replay session.zekrec --script fine.script
expect 2 "--replay cannot go with --record" --headless --replay session.zekrec --record other.zekrec
expect 2 "--replay cannot go with --clock" --headless --replay session.zekrec --clock 10
expect 2 "--replay cannot go with --student" --headless --replay session.zekrec --student Kim
expect 2 "--replay cannot go with a command-line text" --headless --replay session.zekrec q
expect 2 "--pictures needs --replay" --headless --script fine.script --pictures out
expect 2 "--pictures needs --headless" --replay session.zekrec --pictures out
expect 2 "--every needs --pictures" --headless --replay session.zekrec --every 5
expect 2 "--every needs seconds" --headless --replay session.zekrec --pictures out --every 0
expect 2 "--every needs seconds" --headless --replay session.zekrec --pictures out --every -1
expect 2 "--every needs seconds" --headless --replay session.zekrec --pictures out --every ten
expect 2 "--replay needs a value" --headless --replay
expect 2 "--replay is given twice" --headless --replay session.zekrec --replay session.zekrec
expect 2 "--student takes a name without control characters, not 'a\\tb'" --headless --script fine.script --student "$(printf 'a\tb')"
expect 2 "cannot write recording no-such-folder/r.zekrec" --headless --script fine.script --record no-such-folder/r.zekrec
expect 2 "cannot read recording missing.zekrec" --headless --replay missing.zekrec
expect 2 "cannot write recording no-such-folder/r.zekrec" --record no-such-folder/r.zekrec
expect 2 "cannot read recording missing.zekrec" --replay missing.zekrec
[ -e out ] && fail "a refused command line wrote the pictures folder"

# ---- Bad recordings: one line naming the file and line, status 2, nothing written ----
printf 'wait 1\n' >script.zekrec
sed '1s/ 1 / 2 /' session.zekrec >version2.zekrec
sed '12s/w/x/' session.zekrec >edited.zekrec
sed '10s/ 3 / 4 /' session.zekrec >key.zekrec
expect 2 "recording script.zekrec line 1: not a ZEK recording" --headless --replay script.zekrec --pictures bad
expect 2 "recording version2.zekrec line 1: format version 2" --headless --replay version2.zekrec --pictures bad
expect 2 "recording edited.zekrec line 12: the line does not match its checksum" --headless --replay edited.zekrec --pictures bad
expect 2 "recording key.zekrec line 10:" --headless --replay key.zekrec --pictures bad
head -n 4 session.zekrec >header.zekrec
expect 2 "recording header.zekrec line 5: the recording stops before its session begins" --headless --replay header.zekrec --pictures bad
head -c 10 session.zekrec >first.zekrec
expect 2 "recording first.zekrec line 1: not a ZEK recording" --headless --replay first.zekrec --pictures bad
[ -e bad ] && fail "a refused recording left pictures behind: $(ls -R bad)"
ls -d bad.partial-* >/dev/null 2>&1 && fail "a refused recording left its unfinished folder behind"

# ---- Cut short, as a killed window leaves it: what it has, and one line saying so ----
size=$(wc -c <session.zekrec)
cut=$((size * 2 / 3))
head -c "$cut" session.zekrec >cut.zekrec
"$zek" --headless --replay cut.zekrec --pictures cut >out.txt 2>err.txt
status=$?
[ $status -eq 0 ] || fail "a cut recording ended with status $status: $(cat err.txt)"
[ "$(wc -l <err.txt)" -eq 1 ] && grep -q '^zek: recording cut.zekrec line [0-9]*: the recording stops early' err.txt ||
  fail "a cut recording did not say in one line that it stops early: $(cat err.txt)"
cmp -s pictures/t000010.png cut/t000010.png || fail "a cut recording's pictures are not the session's"

exit $failed
