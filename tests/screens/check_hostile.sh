#!/usr/bin/env bash
# Hostile inputs and their one-line answers: names with terminal escapes and
# formulas, crafted recordings with valid checksums, FIFOs where files belong,
# a full disk (a preloaded write that stops at a budget), a debrief killed
# part-way. Each ends with status 2 and one line naming the problem, or with
# the sound result, never a hang or raw control characters on the terminal.
#   check_hostile.sh ZEK SOURCE_DIR [FULL_DISK_LIBRARY]
set -u

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: check_hostile.sh ZEK SOURCE_DIR [FULL_DISK_LIBRARY]" >&2
  exit 2
fi
real_zek=$(realpath "$1")
source_dir=$(realpath "$2")
full_disk=${3:+$(realpath "$3")}
# shellcheck source=check_common.sh
source "$(dirname "$0")/check_common.sh"
enter_scratch_folder

# Every run is bounded: a FIFO that blocked would otherwise hang the check.
printf '#!/bin/sh\nexec timeout 20 %q "$@"\n' "$real_zek" >zek-bounded
chmod +x zek-bounded
zek=$PWD/zek-bounded

fail() {
  echo "FAIL: $*"
  failed=1
}

# Title and pages, the setup menu, the run to its report, the closing view, no more.
printf 'wait 4.5\ntype abcd\nwait 0.5\ntype 12\\n\nwait 8000\nkey ENTER\nwait 1\nkey ENTER\nwait 1\ntype n\\n\n' >fly.script
printf 'wait 1\n' >fine.script
"$zek" --headless --script fly.script --record ann.zekrec --student Ann 2>err.txt || fail "the recorded flight did not run: $(cat err.txt)"

# reseal FILE: every line's checksum made right again after an edit, as a
# forger with the format's description would.
reseal() {
  python3 - "$1" <<'EOF'
import sys, zlib
path = sys.argv[1]
lines = open(path, 'rb').read().split(b'\n')
out = lines[0] + b'\n'
for line in lines[1:]:
    if not line:
        continue
    body = line.rsplit(b' ', 1)[0]
    out += body
    out += b' %08x\n' % zlib.crc32(out)
open(path, 'wb').write(out)
EOF
}
# crafted NAME STUDENT-AS-WRITTEN: ann.zekrec with another student, resealed.
crafted() {
  sed "s|^student \"Ann\"|student \"$2\"|" ann.zekrec >"$1"
  reseal "$1"
}
crafted esc.zekrec '\\x1b[31mred'
crafted c1.zekrec '\\xc2\\x9b31m'
crafted bidi.zekrec 'gpj.\\xe2\\x80\\xaeexe'
crafted utf8.zekrec 'caf\\xe9'
crafted formula.zekrec '=HYPERLINK(\\x22http://x\\x22,\\x22y\\x22)'

# ---- Names where they enter ----
expect 2 "recording esc.zekrec line 5: the student's name holds a control character" --headless --replay esc.zekrec
expect 2 "recording c1.zekrec line 5: the student's name holds a control character" --headless --replay c1.zekrec
expect 2 "recording bidi.zekrec line 5: the student's name holds the bidirectional control U+202E" --headless --replay bidi.zekrec
expect 2 "recording utf8.zekrec line 5: the student's name is not UTF-8 text" --headless --replay utf8.zekrec
expect 2 "--student: the name '\\xC2\\x9B31m' holds a control character" --headless --script fine.script --student "$(printf '\xc2\x9b31m')"
expect 2 "--student: the name 'a\\xE2\\x80\\xAEb' holds the bidirectional control U+202E" --headless --script fine.script --student "$(printf 'a\xe2\x80\xaeb')"
expect 2 "--student: the name '\\xFF' is not UTF-8 text" --headless --script fine.script --student "$(printf '\xff')"
expect 2 "--student takes a name of at most 100 characters" --headless --script fine.script --student "$(printf 'é%.0s' $(seq 101))"
"$zek" --headless --script fine.script --student "$(printf 'é%.0s' $(seq 60))" 2>err.txt ||
  fail "60 characters of two bytes each were refused as a student's name: $(cat err.txt)"

# ---- Formulas in every CSV ----
"$zek" --headless --replay formula.zekrec 2>err.txt || fail "a recording whose student is a formula was refused: $(cat err.txt)"
"$zek" --debrief site formula.zekrec 2>err.txt || fail "the debrief of a formula student failed: $(cat err.txt)"
grep -qF "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"" site/results.csv ||
  fail "the debrief's results.csv does not neutralise a formula: $(sed -n 2p site/results.csv)"
"$zek" --headless --script fly.script --results r.csv --student '@SUM(1+1)*cmd|" /C calc"!A0' 2>err.txt ||
  fail "a flight with a formula student did not run: $(cat err.txt)"
grep -qF "\"'@SUM(1+1)*cmd|\"\" /C calc\"\"!A0\"" r.csv || fail "--results does not neutralise a formula: $(sed -n 2p r.csv)"

# ---- Pictures bounded by the session ----
# One wait that ends 10^12 s on: the session after it would be that long.
sed '0,/^0 w \([0-9a-f]*\) 0.5 /s//0 w \1 1e12 /' ann.zekrec >far.zekrec
reseal far.zekrec
grep -q ' 1e12 ' far.zekrec || fail "the far wait was not made"
expect 2 "--pictures: a picture every 10 s of this 1000000008006-second session would be 100000000801 pictures, more than 1000000; give a longer --every" \
  --headless --replay far.zekrec --pictures far-pics
[ -e far-pics ] && fail "a refused picture run made its folder"

# Pictures stopped by SIGTERM part-way: nothing left, and said so.
"$real_zek" --headless --replay ann.zekrec --pictures stopped-pics --every 0.05 >/dev/null 2>stopped.txt &
replay=$!
sleep 1
kill -TERM $replay
wait $replay
status=$?
[ $status -eq 143 ] || fail "pictures stopped by SIGTERM ended with status $status"
grep -qx 'zek: stopped by signal 15: no pictures were written' stopped.txt || fail "the stop was not said: $(cat stopped.txt)"
ls -d stopped-pics stopped-pics.partial-* >/dev/null 2>&1 && fail "pictures stopped by SIGTERM left $(ls -d stopped-pics*)"

# ---- FIFOs where files belong: refused at once ----
mkfifo fifo.zekrec fifo.csv fifo.script fifo.toml
expect 2 "cannot read recording fifo.zekrec: not a regular file (a FIFO)" --headless --replay fifo.zekrec
expect 2 "cannot write results fifo.csv: not a regular file (a FIFO)" --headless --script fine.script --results fifo.csv
expect 2 "cannot read script fifo.script: not a regular file (a FIFO)" --headless --script fifo.script
expect 2 "cannot read exercise fifo.toml: not a regular file (a FIFO)" --headless --script fine.script --exercise fifo.toml
expect 2 "cannot read recording fifo.zekrec: not a regular file (a FIFO)" --debrief fifo-site fifo.zekrec

# ---- Terminal escapes in names found in a debrief folder ----
mkdir class
cp ann.zekrec class/
printf 'junk\n' >"class/$(printf '\033]0;owned\007\nzek: all recordings were read fine\r').zekrec"
"$zek" --debrief class-site class >out.txt 2>err.txt
status=$?
[ $status -eq 2 ] || fail "a debrief with a broken recording ended with status $status"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "a name holding a line break forged a line on standard error: $(cat -v err.txt)"
LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]')" err.txt && fail "raw control characters reached standard error: $(cat -v err.txt)"
grep -qF 'class/\x1B]0;owned\x07\nzek: all recordings were read fine\r.zekrec' err.txt ||
  fail "the broken recording's name is not shown escaped: $(cat -v err.txt)"

# ---- Symlinks and folders that are not the program's ----
mkdir precious && printf 'months of work\n' >precious/thesis.txt
expect 2 "cannot write into precious: it holds thesis.txt, which this program did not write" --debrief precious ann.zekrec
grep -q 'months of work' precious/thesis.txt || fail "the debrief replaced a folder of someone else's files"
ln -s precious linked-site
expect 2 "cannot write into linked-site: it is a symbolic link" --debrief linked-site ann.zekrec
# The old attack: a link planted at the name a temporary file once had.
mkdir site2
"$zek" --debrief site2 ann.zekrec 2>err.txt || fail "the debrief did not run: $(cat err.txt)"
printf 'victim\n' >victim.txt
ln -s ../victim.txt site2/index.html.partial
"$zek" --debrief site2 ann.zekrec >/dev/null 2>&1
grep -qx victim victim.txt || fail "a link planted in the site's folder was written through"

# ---- A full disk ----
if [ -n "$full_disk" ]; then
  # The results row: the header fits, the row does not.
  ZEK_FULL_DISK_BYTES=100 LD_PRELOAD=$full_disk "$zek" --headless --script fly.script --results full.csv >out.txt 2>err.txt
  status=$?
  [ $status -eq 2 ] || fail "a results row that did not fit ended with status $status"
  grep -q '^zek: cannot write results full.csv: No space left on device$' err.txt || fail "the full disk was not named: $(cat err.txt)"
  [ ! -s full.csv ] || fail "a row written half stayed in the results file: $(cat -v full.csv)"
  # A row cut in two by an earlier full disk is ended before the next row.
  printf 'date_time,student\r\nhalf a ro' >cut.csv
  "$zek" --headless --script fly.script --results cut.csv >/dev/null 2>&1
  [ "$(sed -n 2p cut.csv)" = "$(printf 'half a ro\r')" ] || fail "the next row stuck to a cut one: $(sed -n 2p cut.csv | cat -v)"
  # Pictures: a disk that fills part-way leaves no half folder and names the cause.
  ZEK_FULL_DISK_BYTES=20000 LD_PRELOAD=$full_disk "$zek" --headless --replay ann.zekrec --pictures pics --every 60 >out.txt 2>err.txt
  status=$?
  [ $status -eq 2 ] || fail "pictures on a full disk ended with status $status"
  grep -q '^zek: cannot write pics/t0.*: No space left on device$' err.txt || fail "the pictures' full disk was not named: $(cat err.txt)"
  ls -d pics pics.partial-* >/dev/null 2>&1 && fail "pictures on a full disk left a folder: $(ls -d pics*)"
  # The debrief: the old site stays whole.
  ZEK_FULL_DISK_BYTES=3000 LD_PRELOAD=$full_disk "$zek" --debrief site2 ann.zekrec formula.zekrec >out.txt 2>err.txt
  [ $? -eq 2 ] || fail "a debrief on a full disk did not end with status 2"
  grep -q 'No space left on device$' err.txt || fail "the debrief's full disk was not named: $(cat err.txt)"
  ! grep -q '=HYPERLINK' site2/results.csv || fail "a debrief that did not fit changed the old site"
  ls -d site2.partial-* >/dev/null 2>&1 && fail "a debrief on a full disk left its temporary folder"
fi

# ---- A debrief killed part-way ----
mkdir many
for n in $(seq 1 64); do cp ann.zekrec "many/student-$n.zekrec"; done
"$zek" --debrief killed-site ann.zekrec 2>/dev/null
cp killed-site/index.html index-before.html
"$real_zek" --debrief killed-site --jobs 4 many >/dev/null 2>&1 &
debrief=$!
# Once its workers are under way, the debrief is killed.
for _ in $(seq 1 100); do
  workers=$(pgrep -P $debrief | tr '\n' ' ')
  [ -n "$workers" ] && break
  sleep 0.05
done
[ -n "$workers" ] || fail "the debrief started no workers"
kill -KILL $debrief
wait $debrief 2>/dev/null
for _ in $(seq 1 100); do
  alive=""
  for w in $workers; do kill -0 "$w" 2>/dev/null && alive="$alive $w"; done
  [ -z "$alive" ] && break
  sleep 0.05
done
[ -z "$alive" ] || { fail "the workers went on after their debrief was killed:$alive"; kill -KILL $alive; }
cmp -s killed-site/index.html index-before.html || fail "a killed debrief changed the old site"
# The next run removes what the killed one left and writes the whole site.
"$zek" --debrief killed-site ann.zekrec 2>err.txt || fail "the debrief after a killed one failed: $(cat err.txt)"
ls -d killed-site.partial-* >/dev/null 2>&1 && fail "the next debrief left the killed one's temporary folder: $(ls -d killed-site.partial-*)"

# ---- --jobs ----
expect 2 "--jobs needs a whole number of recordings replayed at once, 1 to 256, not '0'" --debrief s --jobs 0 ann.zekrec
expect 2 "not 'many'" --debrief s --jobs many ann.zekrec
expect 2 "--jobs needs --debrief OUTDIR" --headless --script fine.script --jobs 2
"$zek" --debrief jobs-site --jobs 1 ann.zekrec formula.zekrec 2>err.txt || fail "--jobs 1 failed: $(cat err.txt)"

exit $failed
