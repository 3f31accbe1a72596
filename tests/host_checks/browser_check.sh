#!/usr/bin/env bash
# The trainer's web page in headless Chromium, compared screen by screen with
# the headless front end, then driven by real key presses.
#   browser_check.sh ZEK SOURCE_DIR BUILD_DIR
# Uses the page and the test's npm packages the build made in BUILD_DIR/web
# (the target "page": make build builds it), and runs web/tests/browser_test.js.
# Anything missing or wrong fails the check.
set -euo pipefail

# shellcheck source=../../tools/page_check.sh
source "$(dirname "$0")/../../tools/page_check.sh"
StartPageCheck browser_check.sh "$@"
NeedTools npm

NeedSite index.html page.js touch_keys.js offline.js sw.js zek.js zek.wasm

NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/browser_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$web_build/browser-check"
