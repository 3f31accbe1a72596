#!/usr/bin/env bash
# The class debrief printed: Chromium's PDF of the class page is A4 portrait,
# and every column of the table of runs is on the paper, the rightmost ones
# included, with each run's map small in its row; the first page rendered to
# PNG (pdftoppm) is left beside the PDF for a person to look at.
#   debrief_print_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: debrief_print_check.sh ZEK SOURCE_DIR BUILD_DIR" >&2
  exit 2
fi
zek=$(realpath "$1")
source_dir=$(realpath "$2")
build_dir=$(realpath "$3")

# fail, and FindChromium below, come from the browser checks' shared part.
# shellcheck source=../../tools/page_check.sh
source "$(dirname "$0")/../../tools/page_check.sh"

FindChromium
for tool in node pdfinfo pdftotext pdftoppm; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (bash tools/deps.sh test installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Long names and a deep folder: the widths a real class gives the columns.
class="$work/recordings/flight-b/second-week"
mkdir -p "$class"
opening='wait 4.5
type abcd
wait 0.5
type 12\n'
closing='type \e
wait 1
type x
wait 1
type x
wait 1
type n\n'
for student in "Lt. Alexandra Konstantinopoulou" "Capt. Jean-Baptiste Delacroix-Montgomery" "Ens. Kim"; do
  printf '%s\nwait 300\n%s\n' "$opening" "$closing" >"$work/fly.script"
  "$zek" --headless --script "$work/fly.script" --exercise "$source_dir/examples/crosswind.toml" \
    --record "$class/${student// /-}-morning-session.zekrec" --student "$student" >/dev/null 2>&1 ||
    fail "the session of $student did not run"
done
"$zek" --debrief "$work/site" "$work/recordings" >/dev/null 2>"$work/debrief.log" || fail "the debrief: $(cat "$work/debrief.log")"

packages="$build_dir/web/node"
bash "$source_dir/tools/web_test_packages.sh" "$source_dir" "$packages" >/dev/null || fail "npm ci of web/package-lock.json failed"
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/print_test.js" \
  --page "$work/site/index.html" --pdf "$work/class.pdf" --chromium "$chromium" || fail "Chromium made no PDF of the page"

# A4 portrait: 595 x 842 points.
size=$(pdfinfo "$work/class.pdf" | awk '/^Page size:/ { printf "%d x %d", $3, $5 }')
case $size in "594 x 841" | "595 x 841" | "595 x 842") ;; *) false ;; esac || fail "the PDF's pages are $size points, not A4 portrait"

# Every word of the first page with its box: each lies on the paper, and the
# table's headings and every recording's name (the last column) are there.
pdftotext -f 1 -l 1 -bbox "$work/class.pdf" "$work/words.html"
python3 - "$work/words.html" "$class" <<'PYTHON' || fail "the printed table is cut"
import html, os, re, sys
words = [(float(a), float(b), float(c), float(d), html.unescape(w)) for a, b, c, d, w in re.findall(
    r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', open(sys.argv[1]).read())]
page = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', open(sys.argv[1]).read())
width = float(page.group(1))
text = " ".join(w for *_, w in words)
problems = []
off = [w for x0, y0, x1, y1, w in words if x1 > width - 1 or x0 < 1]
if off:
    problems.append("words off the paper: " + " ".join(off[:10]))
for heading in ["Student", "Exercise", "Date", "Miss", "Time flown", "Ended", "Heading changes", "Map", "Recording", "Pass", "Score"]:
    if heading not in text:
        problems.append("no column " + heading)
joined = text.replace(" ", "")
for name in os.listdir(sys.argv[2]):
    if name.replace(" ", "") not in joined:
        problems.append("the recording " + name + " is not printed whole")
if problems:
    print("\n".join(problems))
    sys.exit(1)
PYTHON
# The first page as a picture, for a person to look at.
pdftoppm -f 1 -l 1 -r 60 -png "$work/class.pdf" "$build_dir/debrief-print"
echo "the class page prints on A4 portrait with every column; its first page is $build_dir/debrief-print-1.png"
