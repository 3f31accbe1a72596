#!/usr/bin/env bash
# zek --course: the package holds the page and a course file that its schema
# accepts, one unit per exercise that opens the page on that exercise; bad
# command lines, exercises and pages end with status 2, one line, no package.
#   check_course.sh ZEK EXAMPLES_DIR SCHEMA_DIR
set -u

if [ $# -ne 3 ]; then
  echo "usage: check_course.sh ZEK EXAMPLES_DIR SCHEMA_DIR" >&2
  exit 2
fi
zek=$(realpath "$1")
examples=$(realpath "$2")
schemas=$(realpath "$3")
# shellcheck source=check_common.sh
source "$(dirname "$0")/check_common.sh"
enter_scratch_folder

fail() {
  echo "FAIL: $*"
  failed=1
}
for tool in xmllint unzip python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed (bash tools/deps.sh test)"; exit 1; }
done

# A page folder of the files a built page has; the bytes do not matter here.
mkdir -p page/icons
for file in index.html page.js zek.js zek.wasm icons/zek.svg; do printf 'the page file %s\n' "$file" >"page/$file"; done
{ cat "$examples/crosswind.toml"; echo 'pass_nm = 2.5'; } >crosswind.toml
printf 'title = "Ampersand & <angle> \\"quotes\\" '\''apostrophe'\''"\nnotes = "Two\\nlines\\tand a tab"\nfix = "090/30"\nstart = "180/60"\npass_nm = 12\n' >marks.toml

"$zek" --course course.zip --page page crosswind.toml "$examples/straight.toml" marks.toml >out.txt 2>err.txt ||
  fail "zek --course ended with status $?: $(cat err.txt)"
[ -s out.txt ] && fail "zek --course printed $(cat out.txt)"
unzip -q course.zip -d course || fail "course.zip does not unzip"
for file in cmi5.xml index.html page.js zek.js zek.wasm icons/zek.svg; do
  [ -f "course/$file" ] || fail "the package lacks $file"
done
cmp -s page/zek.wasm course/zek.wasm || fail "the package's zek.wasm is not the page's"
xmllint --noout --schema "$schemas/CourseStructure.xsd" course/cmi5.xml 2>xmllint.txt ||
  fail "cmi5.xml does not validate: $(cat xmllint.txt)"

# The units, read back: one per exercise in order, each opening the page with
# its exercise's text exactly, moveOn and masteryScore from its pass distance.
python3 - crosswind.toml "$examples/straight.toml" marks.toml <<'PY' || fail "the units of cmi5.xml"
import sys, urllib.parse, xml.etree.ElementTree as ET
ns = {"c": "https://w3id.org/xapi/profiles/cmi5/v1/CourseStructure.xsd"}
root = ET.parse("course/cmi5.xml").getroot()
units = root.findall("c:au", ns)
files = sys.argv[1:]
assert len(units) == len(files), f"{len(units)} units for {len(files)} exercises"
expected = [("Passed", "0.75", "Fix to fix in a crosswind"), ("Completed", None, "Straight fix to fix"),
            ("Passed", None, "Ampersand & <angle> \"quotes\" 'apostrophe'")]
ids = set()
for unit, file, (move_on, mastery, title) in zip(units, files, expected):
    url = unit.find("c:url", ns).text
    page, _, query = url.partition("?")
    assert page == "index.html", url
    parts = urllib.parse.parse_qs(query, keep_blank_values=True)
    text = open(file, encoding="utf-8").read()
    assert parts == {"exercise": [text]}, f"{file}: the unit's address holds {parts}"
    assert unit.get("moveOn") == move_on, f"{file}: moveOn {unit.get('moveOn')}"
    assert unit.get("masteryScore") == mastery, f"{file}: masteryScore {unit.get('masteryScore')}"
    assert unit.find("c:title/c:langstring", ns).text == title, unit.find("c:title/c:langstring", ns).text
    ids.add(unit.get("id"))
assert len(ids) == len(units), "two units share an id"
assert root.find("c:au/c:description/c:langstring", ns).text.startswith("Forecast wind 270/30.")
PY

# The same exercises give the same identifiers, so an LMS knows a package made again.
"$zek" --course again.zip --page page crosswind.toml "$examples/straight.toml" marks.toml 2>err.txt || fail "again: $(cat err.txt)"
[ "$(unzip -p again.zip cmi5.xml)" = "$(unzip -p course.zip cmi5.xml)" ] || fail "the same exercises gave another cmi5.xml"

# SCORM 1.2: the manifest instead (its schemas are checked by the LMS check, which has them).
"$zek" --course scorm.zip --format scorm12 --page page crosswind.toml 2>err.txt || fail "--format scorm12: $(cat err.txt)"
unzip -l scorm.zip | grep -q ' imsmanifest.xml$' || fail "the SCORM package lacks imsmanifest.xml"
unzip -l scorm.zip | grep -q ' cmi5.xml$' && fail "the SCORM package holds a cmi5.xml"
unzip -p scorm.zip imsmanifest.xml | xmllint --noout - || fail "imsmanifest.xml is not well-formed XML"
unzip -p scorm.zip imsmanifest.xml | grep -q '<adlcp:masteryscore>75</adlcp:masteryscore>' || fail "the SCO has no mastery score of 75"

# expect_no_package FRAGMENT ARGUMENTS...: status 2, one line, and no package written.
expect_no_package() {
  rm -f refused.zip
  expect 2 "$@" || return
  [ -e refused.zip ] && fail "zek ${*:2} wrote refused.zip"
}
printf 'fix = "090/30"\nstart = "180/60"\npass_nm = -1\n' >bad.toml
expect_no_package "zek: exercise bad.toml line 3: pass_nm = -1: the pass distance is above 0" --course refused.zip --page page bad.toml
expect_no_package "cannot read exercise missing.toml: No such file or directory" --course refused.zip --page page missing.toml
expect_no_package "--course needs exercise files" --course refused.zip --page page
expect_no_package "--format takes cmi5 or scorm12, not 'scorm2004'" --course refused.zip --format scorm2004 --page page crosswind.toml
expect_no_package "--format needs --course" --format cmi5 crosswind.toml
expect_no_package "--page needs --serve CLASSDIR or --course OUT.zip" --page page crosswind.toml
expect_no_package "--course cannot go with --headless" --course refused.zip --headless --script x crosswind.toml
expect_no_package "--course cannot go with --exercise" --course refused.zip --exercise crosswind.toml crosswind.toml
expect_no_package "--course is given twice" --course refused.zip --course other.zip crosswind.toml
expect_no_package "the web page is not there: no-page is no folder (build it with make web, or give --page DIR)" \
  --course refused.zip --page no-page crosswind.toml
mkdir half-page && cp page/index.html page/page.js half-page/
expect_no_package "the web page in half-page lacks zek.js (build it with make web)" --course refused.zip --page half-page crosswind.toml
cp -r page linked-page && ln -s /etc/passwd linked-page/passwd
expect_no_package "the web page's linked-page/passwd is not a plain file" --course refused.zip --page linked-page crosswind.toml
cp -r page fifo-page && mkfifo fifo-page/pipe
expect_no_package "the web page's fifo-page/pipe is not a plain file" --course refused.zip --page fifo-page crosswind.toml
cp -r page own-course && echo x >own-course/cmi5.xml
expect_no_package "the web page holds a file cmi5.xml of its own" --course refused.zip --page own-course crosswind.toml
mkdir refused.zip
expect 2 "cannot write the course refused.zip: it is a folder" --course refused.zip --page page crosswind.toml
rmdir refused.zip
expect 2 "cannot write the course no-folder/c.zip" --course no-folder/c.zip --page page crosswind.toml
# Without --page: share/zek/web beside the installed program, named when missing.
expect 2 "zek: the web page is not there: " --course refused.zip crosswind.toml

# A package written over an old one replaces it whole.
cp course.zip over.zip
"$zek" --course over.zip --page page "$examples/straight.toml" 2>err.txt || fail "over an old package: $(cat err.txt)"
[ "$(unzip -p over.zip cmi5.xml | grep -c '<au ')" -eq 1 ] || fail "the package written over the old one does not hold one unit"

exit $failed
