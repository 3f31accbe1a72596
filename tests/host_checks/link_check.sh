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

# The page and the packages as the build made them: other checks read them at the
# same time, so this one only reads them too.
for file in index.html page.js zek.js zek.wasm; do
  [ -s "$web_build/site/$file" ] || fail "the site lacks $file: the page is not built (cmake --build BUILD_DIR --target page, or make build)"
done
packages="$web_build/node"
[ -d "$packages/node_modules" ] || fail "the npm packages are not in $packages: cmake --build BUILD_DIR --target page, or make build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NODE_PATH="$packages/node_modules" node "$source_dir/web/tests/link_test.js" \
  --site "$web_build/site" --zek "$zek" --chromium "$chromium" --work "$work" "$source_dir"/examples/*.toml
