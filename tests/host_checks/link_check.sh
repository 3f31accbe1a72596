#!/usr/bin/env bash
# zek --link in headless Chromium: every link it prints for the example exercises
# opens the page with the file's values on the setup menu.
#   link_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: link_check.sh ZEK SOURCE_DIR BUILD_DIR" >&2
  exit 2
fi
zek=$(realpath "$1")
source_dir=$(realpath "$2")
web_build="$(realpath "$3")/web"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

chromium=$(command -v chromium || command -v chromium-browser || true)
[ -n "$chromium" ] || fail "chromium is not installed (bash tools/deps.sh test installs it)"
command -v node >/dev/null 2>&1 || fail "node is not installed (bash tools/deps.sh test installs it)"

bash "$source_dir/tools/build_web.sh" "$web_build" >/dev/null || fail "the web page did not build"
packages="$web_build/node"
bash "$source_dir/tools/web_test_packages.sh" "$source_dir" "$packages" >/dev/null || fail "npm ci of web/package-lock.json failed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/link_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work" "$source_dir"/examples/*.toml
