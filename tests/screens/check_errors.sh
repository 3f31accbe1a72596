#!/usr/bin/env bash
# Bad command lines, bad scripts and dumps that cannot be written: each ends zek
# with status 2 and one line on standard error that names the problem. Also the
# command-line text that picks the quick start, and text dumps on standard output.
#   check_errors.sh ZEK
set -u

if [ $# -ne 1 ]; then
  echo "usage: check_errors.sh ZEK" >&2
  exit 2
fi
zek=$(realpath "$1")
# shellcheck source=check_common.sh
source "$(dirname "$0")/check_common.sh"
enter_scratch_folder

printf 'wait 1\njump 3\n' >unknown.script
printf 'wait 5\ntext no-such-folder/page1.txt\n' >unwritable.script
printf 'wait 5\nscreen no-such-folder/page1.png\n' >unwritable-png.script
printf 'wait 1\n' >fine.script
printf 'wait 1\ntext out\0.txt\n' >nul-name.script
printf 'wait 1\nty\rpe x\n' >carriage-return.script
printf 'wait 9999999\nwait 1.5\n' >long-waits.script
mkdir folder.script

expect 2 "cannot read script missing-file: No such file or directory" --headless --script missing-file
expect 2 "cannot read script folder.script: Is a directory" --headless --script folder.script
expect 2 "script line 2: unknown command 'jump'" --headless --script unknown.script
expect 2 "script line 2: unknown command 'jump'" --headless --script - <unknown.script
expect 2 "cannot write no-such-folder/page1.txt: No such file or directory" --headless --script unwritable.script
expect 2 "cannot write no-such-folder/page1.png: No such file or directory" --headless --script unwritable-png.script
expect 2 "unknown option --bogus" --bogus
expect 2 "unknown option -x" -x q
expect 2 "unknown option --\\x1B[2J (see" "$(printf -- '--\033[2J')"
expect 2 "--\\x1B[2J takes no value" "$(printf -- '--\033[2J=1')"
expect 2 "--clock needs seconds since midnight, a number from 0 up to (not including) 86400 such as 43200, not '\\x1B[2J'" \
  --headless --script fine.script --clock "$(printf '\033[2J')"
expect 2 "--script needs a value" --headless --script
expect 2 "--clock needs seconds" --headless --script fine.script --clock -5
expect 2 "--clock needs seconds" --headless --script fine.script --clock 1e3
expect 2 "--clock needs seconds" --headless --script fine.script --clock inf
expect 2 "--clock needs a value" --headless --script fine.script --clock
expect 2 "--clock needs seconds since midnight" --headless --script fine.script --clock 86400
expect 2 "not '9007199254740976'" --headless --script fine.script --clock 9007199254740976
expect 2 "not '1\\r'" --headless --script fine.script --clock "$(printf '1\r')"
expect 2 "unknown option --b\\x1B[2Jx" "$(printf -- '--b\033[2Jx')"
expect 2 "--script: the name 'a\\nb' holds a control character" --headless --script "$(printf 'a\nb')"
for option in --exercise --results --record --replay --pictures --debrief; do
  expect 2 "$option: the name 'x\\ry' holds a control character" "$option" "$(printf 'x\ry')"
done
expect 2 "cannot read script caf\\xE9: No such file" --headless --script "$(printf 'caf\351')"
expect 2 "script line 2: text: the file name 'out\\x00.txt' holds a control character" --headless --script nul-name.script
expect 2 "script line 2: unknown command 'ty\\rpe'" --headless --script carriage-return.script
expect 2 "script line 2: wait: the waits of the script add up to more than 10000000 seconds" --headless --script long-waits.script
expect 2 "--script needs --headless" --script fine.script
expect 2 "--headless needs --script" --headless
expect 2 "--clock needs --headless" --clock 10
expect 2 "--script is given twice" --headless --script fine.script --script fine.script
expect 2 "--headless takes no value" --headless=yes --script fine.script
expect 2 "--debrief needs a value" --debrief
expect 2 "--debrief needs recordings or folders of them" --debrief site
expect 2 "--debrief cannot go with --headless" --debrief site --headless fine.script
expect 2 "--debrief cannot go with --record" --debrief site --record x.zekrec fine.script
expect 2 "--debrief is given twice" --debrief site --debrief other fine.script
expect 2 "cannot read recording missing.zekrec: No such file or directory" --debrief site missing.zekrec
expect 2 "the folder folder.script holds no .zekrec recording" --debrief site folder.script
expect 2 "recording fine.script line 1: not a ZEK recording" --debrief site fine.script
expect 2 "--aspect takes only 4:3 (the default shows round instruments), not '16:9'" --aspect 16:9
expect 2 "--aspect takes only 4:3" --headless --script fine.script --aspect=4x3
expect 2 "not '4:3\\n.'" --aspect "$(printf '4:3\n.')"
expect 2 "--aspect needs a value" --aspect
expect 2 "--aspect is given twice" --headless --script fine.script --aspect 4:3 --aspect 4:3
expect 2 "unknown option -v" -v
expect 2 "--aspect is for the window and the script's picture command, not for --headless --replay" --headless --replay fine.script --aspect 4:3

# A dump named with a NUL is not written under the part of its name before the NUL.
if [ -e out ]; then
  echo "FAIL: the script with a NUL in a file name wrote the file 'out'"; failed=1
fi
# The edges that are accepted: the clock's first and last readings, and waits of 10^7 s in all.
for clock in 0 86399.99; do
  if ! "$zek" --headless --script fine.script --clock "$clock" >out.txt 2>err.txt || [ -s err.txt ]; then
    echo "FAIL: --clock $clock was refused:"; cat err.txt; failed=1
  fi
done
printf 'wait 9999998.5\nwait 1.5\n' >longest-waits.script
if ! "$zek" --headless --script longest-waits.script >out.txt 2>err.txt || [ -s err.txt ]; then
  echo "FAIL: waits of 10^7 seconds in all were refused:"; cat err.txt; failed=1
fi

# Standard input as the script, and text - on standard output: 25 lines of 80 characters.
if ! printf 'wait 2\ntext -\n' | "$zek" --headless --script - --clock 0 q >out.txt 2>err.txt; then
  echo "FAIL: a script from standard input did not run"; cat err.txt; failed=1
elif [ "$(wc -l <out.txt)" -ne 25 ] || [ -n "$(awk 'length($0) != 80' out.txt)" ] || [ -s err.txt ]; then
  echo "FAIL: text - did not write 25 lines of exactly 80 characters:"; cat out.txt err.txt; failed=1
fi

# The command-line text: q or Q alone, leading blanks aside, is the quick start
# (its first question is up once the title has gone); anything else the normal start.
printf 'wait 5\ntext -\n' >first-screen.script
# opens FIRST-ROW-START TEXT-ARGUMENTS...
opens() {
  local want=$1
  shift
  "$zek" --headless --script first-screen.script "$@" >out.txt 2>err.txt
  if [ "$(head -c ${#want} out.txt)" != "$want" ]; then
    echo "FAIL: zek with the command-line text '$*' did not open with '$want':"
    head -3 out.txt; cat err.txt; failed=1
  fi
}
quick="True airspeed"
normal="    Welcome to ZEK."
opens "$quick" q
opens "$quick" Q
opens "$quick" "  q"
opens "$normal"
opens "$normal" q x
opens "$normal" qq

for option in --help --version -h -V; do
  if ! "$zek" "$option" >out.txt 2>err.txt || ! grep -q zek out.txt || [ -s err.txt ]; then
    echo "FAIL: zek $option did not print and exit 0"; cat out.txt err.txt; failed=1
  fi
done
# The short forms print what the long ones do; the version names the licences.
for pair in "-h --help" "-V --version"; do
  read -r short long <<<"$pair"
  if [ "$("$zek" "$short")" != "$("$zek" "$long")" ]; then
    echo "FAIL: zek $short does not print what zek $long prints"; failed=1
  fi
done
if ! "$zek" --version | grep -q '^Licence: MIT.*SIL Open Font License 1.1'; then
  echo "FAIL: zek --version does not print the licence line:"; "$zek" --version; failed=1
fi

# picture writes the screen as shown: 1280x875 with round instruments, 1280x960 with --aspect 4:3;
# screen stays the 640x350 picture whatever --aspect says.
printf 'wait 1\npicture round.png\nscreen raw.png\n' >pictures.script
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }
for case in "|1280x875|640x350" "--aspect=4:3|1280x960|640x350"; do
  IFS='|' read -r option shown raw <<<"$case"
  rm -f round.png raw.png
  if ! "$zek" --headless --script pictures.script $option 2>err.txt; then
    echo "FAIL: the picture script did not run with '$option'"; cat err.txt; failed=1
  elif [ "$(png_size round.png)" != "$shown" ] || [ "$(png_size raw.png)" != "$raw" ]; then
    echo "FAIL: with '$option' picture wrote $(png_size round.png) (wanted $shown), screen $(png_size raw.png) (wanted $raw)"
    failed=1
  fi
done
exit $failed
