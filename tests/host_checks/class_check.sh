#!/usr/bin/env bash
# A class on loopback: zek --serve with three real pages in headless Chromium,
# fifty simulated students, the board, and the server killed part-way.
#   class_check.sh ZEK SOURCE_DIR BUILD_DIR
# Runs web/tests/class_test.js in a scratch folder of its own, on the page and
# the npm packages the build made in BUILD_DIR/web (only read here).
set -euo pipefail

# shellcheck source=../../tools/page_check.sh
source "$(dirname "$0")/../../tools/page_check.sh"
StartPageCheck class_check.sh "$@"

NeedSite index.html page.js class_link.js board.html board.js zek.js zek.wasm

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/class_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work"
