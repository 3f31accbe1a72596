#!/usr/bin/env bash
# The page as a unit of a learning management system, launched from the
# packages zek --course writes: cmi5 against a stand-in LMS and record store,
# SCORM 1.2 under scorm-again (web/tests/lms_test.js). The page is built by the
# build (the page target), not here.
#   lms_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail

# shellcheck source=../../tools/page_check.sh
source "$(dirname "$0")/../../tools/page_check.sh"
StartPageCheck lms_check.sh "$@"
NeedTools npm xmllint unzip

NeedSite index.html page.js lms.js zek.js zek.wasm
[ -d "$packages/node_modules/@learninglocker/xapi-validation" ] ||
  fail "the npm packages are not in $packages: cmake --build BUILD_DIR --target page, or make build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/lms_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work" \
  --schemas "$source_dir/tests/course/cmi5"
