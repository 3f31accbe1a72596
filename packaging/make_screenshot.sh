#!/usr/bin/env bash
# Makes the AppStream screenshot, packaging/screenshots/zek-run.png: the run screen of the random
# exercise dealt at noon, as a student sees it (the picture command, round instruments).
#   bash packaging/make_screenshot.sh ZEK
set -euo pipefail

zek=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'wait 4.5\ntype abcd\nwait 0.5\ntype 12\\n\nwait 30\npicture %s\nquit\n' "$scratch/zek-run.png" >"$scratch/run.script"
"$zek" --headless --script "$scratch/run.script" --clock 43200
mkdir -p "$here/screenshots"
cp "$scratch/zek-run.png" "$here/screenshots/zek-run.png"
echo "packaging/screenshots/zek-run.png: $(stat -c %s "$here/screenshots/zek-run.png") bytes"
