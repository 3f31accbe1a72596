#!/usr/bin/env bash
# The trainer's web page in headless Chromium, compared screen by screen with
# the headless front end, then driven by real key presses.
#   browser_check.sh ZEK SOURCE_DIR BUILD_DIR
# Uses the page and the test's npm packages the build made in BUILD_DIR/web
# (the target "page": make build builds it), and runs web/tests/browser_test.js.
# Anything missing or wrong fails the check.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: browser_check.sh ZEK SOURCE_DIR BUILD_DIR" >&2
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
command -v npm >/dev/null 2>&1 || fail "npm is not installed (bash tools/deps.sh test installs it)"

# The page and the packages, as the build made them.
for file in index.html page.js touch_keys.js offline.js sw.js zek.js zek.wasm; do
  [ -s "$web_build/site/$file" ] || fail "the site lacks $file: the page is not built (cmake --build BUILD_DIR --target page, or make build)"
done
packages="$web_build/node"
[ -d "$packages/node_modules" ] || fail "the npm packages are not in $packages: cmake --build BUILD_DIR --target page, or make build"

NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/browser_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$web_build/browser-check"
