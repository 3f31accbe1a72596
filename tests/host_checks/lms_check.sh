#!/usr/bin/env bash
# The page as a unit of a learning management system, launched from the
# packages zek --course writes: cmi5 against a stand-in LMS and record store,
# SCORM 1.2 under scorm-again (web/tests/lms_test.js).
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

bash "$source_dir/tools/build_web.sh" "$web_build" || fail "the web page did not build"
[ -s "$web_build/site/lms.js" ] || fail "the site lacks lms.js"
packages="$web_build/node"
bash "$source_dir/tools/web_test_packages.sh" "$source_dir" "$packages" || fail "npm ci of web/package-lock.json failed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/lms_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work" \
  --schemas "$source_dir/tests/course/cmi5"
