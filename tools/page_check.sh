# Sourced by the browser checks (tests/host_checks/*_check.sh ZEK SOURCE_DIR BUILD_DIR):
# the arguments, the tools every check needs, and the page and npm packages the build
# made in BUILD_DIR/web (the target "page"), which the checks only read: several of
# them open the same site at once.
#   StartPageCheck NAME "$@"    checks the arguments; sets zek, source_dir, web_build,
#                               packages and chromium, and defines fail
#   FindChromium                sets chromium, the browser the checks drive
#   NeedTools TOOL...           fails naming the first tool missing
#   NeedSite FILE...            fails when the site lacks a file or the packages are missing
StartPageCheck() {
  local name=$1
  shift
  if [ $# -ne 3 ]; then
    echo "usage: $name ZEK SOURCE_DIR BUILD_DIR" >&2
    exit 2
  fi
  zek=$(realpath "$1")
  source_dir=$(realpath "$2")
  web_build="$(realpath "$3")/web"
  packages="$web_build/node"
  [ -x "$zek" ] || fail "$zek is not a program"
  FindChromium
  NeedTools node
}

# Chromium's headless shell: the same engine as the browser, without the browser's own
# windows round each page. A new browser context there costs a tenth of the CPU time
# (the browser's window brings its omnibox, a page of its own, with each context), and
# the checks open about sixty. Chromium itself serves when the shell is not installed.
FindChromium() {
  chromium=$(command -v chromium-headless-shell || command -v chromium || command -v chromium-browser || true)
  [ -n "$chromium" ] || fail "chromium-headless-shell is not installed (bash tools/deps.sh test installs it)"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

NeedTools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (bash tools/deps.sh test installs it)"
  done
}

NeedSite() {
  local file
  for file in "$@"; do
    [ -s "$web_build/site/$file" ] || fail "the site lacks $file: the page is not built (cmake --build BUILD_DIR --target page, or make build)"
  done
  [ -d "$packages/node_modules" ] || fail "the npm packages are not in $packages: cmake --build BUILD_DIR --target page, or make build"
}
