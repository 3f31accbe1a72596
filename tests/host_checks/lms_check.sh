#!/usr/bin/env bash
# The page as a unit of a learning management system, launched from the
# packages zek --course writes: cmi5 against a stand-in LMS and record store,
# SCORM 1.2 under scorm-again (web/tests/lms_test.js). The page is built by the
# build (the page target), not here.
#   lms_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: lms_check.sh ZEK SOURCE_DIR BUILD_DIR" >&2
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
for tool in node npm xmllint unzip; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (bash tools/deps.sh test installs it)"
done

# The page and the packages, as the build made them (the other checks open the same site at once).
for file in index.html page.js lms.js zek.js zek.wasm; do
  [ -s "$web_build/site/$file" ] || fail "the site lacks $file: the page is not built (cmake --build BUILD_DIR --target page, or make build)"
done
packages="$web_build/node"
[ -d "$packages/node_modules/@learninglocker/xapi-validation" ] ||
  fail "the npm packages are not in $packages: cmake --build BUILD_DIR --target page, or make build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/lms_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work" \
  --schemas "$source_dir/tests/course/cmi5"
