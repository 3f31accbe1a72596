#!/usr/bin/env bash
# The trainer's web page in headless Chromium, compared screen by screen with
# the headless front end, then driven by real key presses.
#   browser_check.sh ZEK SOURCE_DIR BUILD_DIR
# Builds (or brings up to date) the page in BUILD_DIR/web, installs the test's
# npm packages from web/package-lock.json beside it, and runs
# web/tests/browser_test.js. Anything missing or wrong fails the check.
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

# The page, built from the sources as they stand now.
bash "$source_dir/tools/build_web.sh" "$web_build" || fail "the web page did not build"
for file in index.html page.js touch_keys.js zek.js zek.wasm; do
  [ -s "$web_build/site/$file" ] || fail "the site lacks $file"
done

# The test's packages, exactly as the lock file says; no browser is downloaded.
packages="$web_build/node"
bash "$source_dir/tools/web_test_packages.sh" "$source_dir" "$packages" || fail "npm ci of web/package-lock.json failed"

NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/browser_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$web_build/browser-check"
