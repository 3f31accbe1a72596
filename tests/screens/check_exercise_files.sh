#!/usr/bin/env bash
# The command line of exercises and results: bad exercise files and results
# files end zek with status 2 and one line before anything is flown; a good
# exercise prints its title and notes and appends its results as CSV.
#   check_exercise_files.sh ZEK EXAMPLES_DIR
set -u

if [ $# -ne 2 ]; then
  echo "usage: check_exercise_files.sh ZEK EXAMPLES_DIR" >&2
  exit 2
fi
zek=$(realpath "$1")
examples=$(realpath "$2")
# shellcheck source=check_common.sh
source "$(dirname "$0")/check_common.sh"
enter_scratch_folder

# Title and pages, the setup menu, the run to its report, the closing view, no more.
printf 'wait 4.5\ntype abcd\nwait 0.5\ntype 12\\n\nwait 8000\nkey ENTER\nwait 1\nkey ENTER\nwait 1\ntype n\\n\n' >fly.script
# The same, ending the program on the report.
printf 'wait 4.5\ntype abcd\nwait 0.5\ntype 12\\n\nwait 8000\n' >report.script
printf 'fix = "090/30"\nstart = "180/60"\nairspeed = 50\n' >slow.toml
printf 'not an exercise\n' >garbage.toml
printf 'fix = "090/30"\nstart = "180/60"\npass_nm = 0\n' >no-pass.toml
mkdir folder.toml

fail() {
  echo "FAIL: $*"
  failed=1
}

# expect_refused FRAGMENT ARGUMENTS...: status 2, one line on standard error holding the
# fragment, nothing on standard output, and no results file written.
expect_refused() {
  rm -f refused.csv
  expect 2 "$@" || return
  if [ -s out.txt ] || [ -e refused.csv ]; then
    echo "FAIL: zek ${*:2} flew or wrote something: on standard output"
    cat out.txt
    [ -e refused.csv ] && echo "  and it wrote refused.csv"
    failed=1
  fi
}

expect_refused "zek: exercise slow.toml line 3: airspeed = 50: the true airspeed is 60 to 999 knots" \
  --headless --script fly.script --exercise slow.toml --results refused.csv
printf 'jump 3\n' >bad.script
expect_refused "script line 1: unknown command 'jump'" --headless --script bad.script --results refused.csv
expect_refused "cannot read script missing.script" --headless --script missing.script --results refused.csv
expect_refused "zek: exercise no-pass.toml line 3: pass_nm = 0: the pass distance is above 0 and at most 999.99 nautical miles" \
  --headless --script fly.script --exercise no-pass.toml --results refused.csv
expect_refused "zek: exercise garbage.toml line 1: not TOML" --headless --script fly.script --exercise garbage.toml
expect_refused "cannot read exercise missing.toml: No such file or directory" --headless --script fly.script --exercise missing.toml
expect_refused "the folder folder.toml holds no exercise file (.toml) that can be flown" --headless --script fly.script --exercise folder.toml
expect_refused "--exercise and the quick start 'q' are two ways" --headless --script fly.script --exercise "$examples/straight.toml" q
expect_refused "--exercise and the quick start 'q' are two ways" --exercise "$examples/straight.toml" Q
expect_refused "--exercise and the quick start 'q' are two ways" --exercise "$examples/straight.toml" "  q"
expect_refused "--exercise needs a value" --headless --script fly.script --exercise
expect_refused "--exercise is given twice" --exercise a.toml --exercise b.toml
expect_refused "--results is given twice" --results a.csv --results b.csv
expect_refused "cannot write results no-such-folder/r.csv: No such file or directory" \
  --headless --script fly.script --results no-such-folder/r.csv
expect_refused "cannot write results folder.toml: Is a directory" --headless --script fly.script --results folder.toml

# A good exercise: its title and notes on standard error (standard output is
# the script's text dumps'), a row per run.
"$zek" --headless --script fly.script --exercise "$examples/crosswind.toml" --results results.csv --student "Kim, J." >out.txt 2>err.txt ||
  fail "the crosswind exercise ended with status $?: $(cat err.txt)"
[ "$(head -n 1 err.txt)" = "Exercise: Fix to fix in a crosswind" ] || fail "the title was not printed: $(head -n 2 err.txt)"
grep -q '^Forecast wind 270/30\. Fly the forecast heading' err.txt || fail "the notes were not printed"
[ ! -s out.txt ] || fail "the exercise's header went to standard output: $(head -n 2 out.txt)"
# A text dump to standard output is the script's alone.
printf 'wait 4.5\ntype abcd\nwait 0.5\ntext -\n' >dump.script
"$zek" --headless --script dump.script --exercise "$examples/crosswind.toml" >dump.txt 2>err.txt ||
  fail "the text dump of the exercise's menu: $(cat err.txt)"
[ "$(wc -l <dump.txt)" -eq 25 ] && grep -q '^1\.  True Airspeed    420' dump.txt ||
  fail "standard output is not the setup menu's 25 lines alone: $(head -n 3 dump.txt)"
# Twice more into the same file, the second time ended on the report: one header, three rows.
"$zek" --headless --script fly.script --clock 30000 --results results.csv >/dev/null 2>err.txt || fail "a random run: $(cat err.txt)"
"$zek" --headless --script report.script --exercise "$examples/straight.toml" --results results.csv >/dev/null 2>err.txt ||
  fail "a run ended on its report: $(cat err.txt)"
header='date_time,student,exercise,airspeed_kt,slew,fix,start,forecast_wind,actual_wind,initial_heading,course,bars,miss_nm,time_flown_s,ended,track_points,pass_nm,pass_fail,score'
[ "$(sed -n 1p results.csv | tr -d '\r')" = "$header" ] || fail "the results file does not start with the header"
[ "$(grep -c "^date_time," results.csv)" -eq 1 ] || fail "the header was written more than once"
[ "$(wc -l <results.csv)" -eq 4 ] || fail "the results file has $(wc -l <results.csv) lines, not a header and three rows"
[ "$(grep -c $'\r$' results.csv)" -eq 4 ] || fail "the results file's lines do not end in CRLF"
sed -n 2p results.csv | grep -q '^[0-9-]*T12:00:05,"Kim, J.",Fix to fix in a crosswind,420,1,090/30,180/60,270/30,' ||
  fail "the crosswind row: $(sed -n 2p results.csv)"
sed -n 2p results.csv | grep -q ',passed the fix,2,,,[01]\.[0-9][0-9][0-9]'$'\r''$' || fail "the crosswind row's ending: $(sed -n 2p results.csv)"
sed -n 3p results.csv | grep -q '^[0-9-]*T08:20:05,[^,]*,random,420,1,' || fail "the random row: $(sed -n 3p results.csv)"
# Ended on the report: the row is kept, without the track points the closing view would have added.
sed -n 4p results.csv | grep -q '^[^,]*,[^,]*,Straight fix to fix,300,1,360/20,180/40,000/0,000/0,000,360,000,.*,passed the fix,,,,1\.000'$'\r''$' ||
  fail "the row of a run ended on its report: $(sed -n 4p results.csv)"

# With a pass distance: pass or fail by the miss the row reports, the score beside it.
for pass in 0.01 999.99; do
  { cat "$examples/crosswind.toml"; echo "pass_nm = $pass"; } >pass.toml
  rm -f pass.csv
  "$zek" --headless --script fly.script --exercise pass.toml --results pass.csv >/dev/null 2>err.txt ||
    fail "the exercise with pass_nm = $pass: $(cat err.txt)"
  row=$(sed -n 2p pass.csv | tr -d '\r')
  miss=$(echo "$row" | awk -F, '{ print $13 }')
  expected=$(awk -v m="$miss" -v p="$pass" 'BEGIN { s = 1 - m / 10; if (s < 0) s = 0;
    printf "%s,%s,%.3f", p, (m <= p ? "pass" : "fail"), s }')
  [ "$(echo "$row" | cut -d, -f17-)" = "$expected" ] || fail "pass_nm = $pass, miss $miss: the row ends $(echo "$row" | cut -d, -f17-), not $expected"
  # The class debrief judges the recorded run the same, from the exercise the recording carries.
  rm -rf pass-site pass.zekrec
  "$zek" --headless --script fly.script --exercise pass.toml --record pass.zekrec >/dev/null 2>err.txt ||
    fail "recording the exercise with pass_nm = $pass: $(cat err.txt)"
  "$zek" --debrief pass-site pass.zekrec >/dev/null 2>err.txt || fail "the debrief of pass_nm = $pass: $(cat err.txt)"
  [ "$(sed -n 2p pass-site/results.csv | tr -d '\r' | cut -d, -f17-)" = "$expected" ] ||
    fail "the debrief's results.csv for pass_nm = $pass: $(sed -n 2p pass-site/results.csv)"
  grep -q "<td>$(echo "$expected" | cut -d, -f2)</td><td class=\"number\" data-sort=\"[0-9.]*\">$(echo "$expected" | cut -d, -f3)</td></tr>" pass-site/index.html ||
    fail "the debrief's table for pass_nm = $pass does not end its row with $(echo "$expected" | cut -d, -f2-)"
done

# A folder of exercises: a list of their titles by file name (a refused file left
# out and named on standard error), the one chosen by its number flown; a number
# not in the list is asked again.
mkdir handouts
cp "$examples/straight.toml" handouts/1-straight.toml
cp "$examples/crosswind.toml" handouts/2-crosswind.toml
cp garbage.toml handouts/3-garbage.toml
cp "$examples/fix_behind.toml" handouts/notes.txt
printf 'text list.txt\ntype 7\\n\ntype 2\\n\n%s' "$(cat fly.script)" >choose.script
"$zek" --headless --script choose.script --exercise handouts --results chosen.csv >/dev/null 2>err.txt ||
  fail "flying an exercise chosen from a folder: $(cat err.txt)"
[ "$(sed -n 3p list.txt | sed 's/ *$//')" = "     1  Straight fix to fix" ] &&
  [ "$(sed -n 4p list.txt | sed 's/ *$//')" = "     2  Fix to fix in a crosswind" ] &&
  [ "$(sed -n 5p list.txt | tr -d ' ')" = "" ] || fail "the list of the folder's exercises: $(head -n 6 list.txt)"
[ "$(cat err.txt)" = "zek: left out of the list: exercise handouts/3-garbage.toml line 1: not TOML (key-value pair: expected '=', saw 'a')" ] ||
  fail "the refused file was not named once on standard error: $(cat err.txt)"
[ "$(wc -l <chosen.csv)" -eq 2 ] && sed -n 2p chosen.csv | grep -q ',Fix to fix in a crosswind,420,1,090/30,180/60,270/30,' ||
  fail "the chosen exercise was not flown: $(cat chosen.csv)"

# A script that ends on the list leaves no recording: no session was flown.
printf 'wait 1\n' >list-only.script
"$zek" --headless --script list-only.script --exercise handouts --record list-only.zekrec >/dev/null 2>&1 ||
  fail "a script ending on the list of exercises ended with status $?"
[ ! -e list-only.zekrec ] || fail "a session ended on the list of exercises left a recording"

# A recording of a session flown with an exercise carries it: the replay needs no file.
cp "$examples/crosswind.toml" handed-out.toml
printf 'wait 4.5\ntype abcd\nwait 0.5\nscreen menu.png\ntype 12\\n\nwait 600\nscreen report.png\nkey ENTER\nwait 1\nkey ENTER\nwait 1\ntype n\\n\n' >record.script
"$zek" --headless --script record.script --exercise handed-out.toml --record session.zekrec >/dev/null 2>err.txt ||
  fail "the recorded exercise session did not run: $(cat err.txt)"
rm handed-out.toml
"$zek" --headless --replay session.zekrec --pictures pictures --every 5 >/dev/null 2>err.txt ||
  fail "the replay of the exercise session without its file: $(cat err.txt)"
cmp -s menu.png pictures/t000005.png || fail "the replay's setup menu is not the recorded session's"
cmp -s report.png pictures/run-1-end.png || fail "the replay's end report is not the recorded session's"
expect_refused "--replay cannot go with --exercise" --headless --replay session.zekrec --exercise "$examples/straight.toml"
expect_refused "--replay cannot go with --results" --headless --replay session.zekrec --results refused.csv

exit $failed
