#!/usr/bin/env bash
# The page's player of recordings in headless Chromium: recordings opened with the page's button,
# paused, seeked, played to the end and taken over, against the headless replay's pictures.
#   page_player_check.sh ZEK SOURCE_DIR BUILD_DIR
# Uses the page and the test's npm packages the build made in BUILD_DIR/web, and runs
# web/tests/player_test.js in a scratch folder of its own.
set -euo pipefail

# shellcheck source=../../tools/page_check.sh
source "$(dirname "$0")/../../tools/page_check.sh"
StartPageCheck page_player_check.sh "$@"
NeedSite index.html page.js player.js zek.js zek.wasm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/player_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work"
