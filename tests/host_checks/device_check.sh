#!/usr/bin/env bash
# The trainer's web page on phones, tablets and desktops in headless Chromium:
# the layout at six screen sizes, a quick start flown with taps and replayed
# headless, the page offline after one visit, the page opened as a file.
#   device_check.sh ZEK SOURCE_DIR BUILD_DIR
# Uses the page and the test's npm packages the build made in BUILD_DIR/web
# (the target "page": make build builds it), and runs web/tests/device_test.js
# in a scratch folder of its own.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: device_check.sh ZEK SOURCE_DIR BUILD_DIR" >&2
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

for file in index.html page.js touch_keys.js offline.js sw.js manifest.webmanifest zek.svg zek-192.png zek-512.png zek.js zek.wasm; do
  [ -s "$web_build/site/$file" ] || fail "the site lacks $file: the page is not built (cmake --build BUILD_DIR --target page, or make build)"
done

packages="$web_build/node"
[ -d "$packages/node_modules" ] || fail "the npm packages are not in $packages: cmake --build BUILD_DIR --target page, or make build"

mkdir -p "$web_build"
work=$(mktemp -d "$web_build/device-check.XXXXXX")
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/device_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work"
echo "device_check: the screenshots are in $work"
