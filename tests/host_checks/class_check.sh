#!/usr/bin/env bash
# A class on loopback: zek --serve with three real pages in headless Chromium,
# fifty simulated students, the board, and the server killed part-way.
#   class_check.sh ZEK SOURCE_DIR BUILD_DIR
# Builds (or brings up to date) the page in BUILD_DIR/web-class and runs
# web/tests/class_test.js in a scratch folder of its own.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: class_check.sh ZEK SOURCE_DIR BUILD_DIR" >&2
  exit 2
fi
zek=$(realpath "$1")
source_dir=$(realpath "$2")
web_build="$(realpath "$3")/web-class"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -x "$zek" ] || fail "$zek is not a program"
chromium=$(command -v chromium || command -v chromium-browser || true)
[ -n "$chromium" ] || fail "chromium is not installed (bash tools/deps.sh test installs it)"
command -v node >/dev/null 2>&1 || fail "node is not installed (bash tools/deps.sh test installs it)"

bash "$source_dir/tools/build_web.sh" "$web_build" >/dev/null || fail "the web page did not build"
packages="$web_build/node"
bash "$source_dir/tools/web_test_packages.sh" "$source_dir" "$packages" || fail "npm ci of web/package-lock.json failed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/class_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work"
