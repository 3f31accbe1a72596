#!/usr/bin/env bash
# zek --link in headless Chromium: every link it prints for the example exercises
# opens the page with the file's values on the setup menu.
#   link_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail

# shellcheck source=../../tools/page_check.sh
source "$(dirname "$0")/../../tools/page_check.sh"
StartPageCheck link_check.sh "$@"

NeedSite index.html page.js zek.js zek.wasm

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/link_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work" "$source_dir"/examples/*.toml
