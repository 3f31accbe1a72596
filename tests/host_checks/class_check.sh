#!/usr/bin/env bash
# A class on loopback: zek --serve with three real pages in headless Chromium,
# fifty simulated students, the board, and the server killed part-way.
#   class_check.sh ZEK SOURCE_DIR BUILD_DIR
# Runs web/tests/class_test.js in a scratch folder of its own, on the page and
# the npm packages the build made in BUILD_DIR/web (only read here).
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: class_check.sh ZEK SOURCE_DIR BUILD_DIR" >&2
  exit 2
fi
zek=$(realpath "$1")
source_dir=$(realpath "$2")
web_build="$(realpath "$3")/web"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -x "$zek" ] || fail "$zek is not a program"
chromium=$(command -v chromium || command -v chromium-browser || true)
[ -n "$chromium" ] || fail "chromium is not installed (bash tools/deps.sh test installs it)"
command -v node >/dev/null 2>&1 || fail "node is not installed (bash tools/deps.sh test installs it)"

for file in index.html page.js class_link.js board.html board.js zek.js zek.wasm; do
  [ -s "$web_build/site/$file" ] || fail "the site lacks $file: the page is not built (cmake --build BUILD_DIR --target page, or make build)"
done
packages="$web_build/node"
[ -d "$packages/node_modules" ] || fail "the npm packages are not in $packages: cmake --build BUILD_DIR --target page, or make build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/class_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work"
