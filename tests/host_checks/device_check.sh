#!/usr/bin/env bash
# The trainer's web page on phones, tablets and desktops in headless Chromium:
# the layout at six screen sizes, a quick start flown with taps and replayed
# headless, the page offline after one visit, the page opened as a file.
#   device_check.sh ZEK SOURCE_DIR BUILD_DIR
# Uses the page and the test's npm packages the build made in BUILD_DIR/web
# (the target "page": make build builds it), and runs web/tests/device_test.js
# in a scratch folder of its own.
set -euo pipefail

# shellcheck source=../../tools/page_check.sh
source "$(dirname "$0")/../../tools/page_check.sh"
StartPageCheck device_check.sh "$@"
NeedTools npm

NeedSite index.html page.js touch_keys.js offline.js sw.js manifest.webmanifest zek.svg zek-192.png zek-512.png zek.js zek.wasm

mkdir -p "$web_build"
work=$(mktemp -d "$web_build/device-check.XXXXXX")
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/device_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work"
echo "device_check: the screenshots are in $work"
