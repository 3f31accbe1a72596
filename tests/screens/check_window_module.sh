#!/usr/bin/env bash
# The window lives in a module that zek loads only to open a window: a headless run loads neither
# SDL2 nor Xlib; zek finds the module beside itself and in ../lib/zek (an installed layout); a zek
# without its module refuses the window with status 2 and one line that names the module.
#   check_window_module.sh ZEK
set -u
zek=$(realpath "$1")
module="$(dirname "$zek")/zek-window.so"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf 'wait 5\ntext -\n' >title.script

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# The dynamic loader's report of every library a headless run loads.
LD_DEBUG=libs "$zek" --headless --script title.script >/dev/null 2>loaded.txt
grep -q 'calling init: .*libpng' loaded.txt || fail "LD_DEBUG shows no libpng: the check sees nothing"
if grep -E 'calling init: .*(libSDL2|libX11)' loaded.txt; then fail "a headless run loads SDL2 or Xlib"; fi

if [ ! -e "$module" ]; then
  echo "no window module built: the rest is skipped"
  exit $failed
fi

# expect STATUS FRAGMENT ZEK: the status, and a fragment of the one line on standard error.
expect() {
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= "$3" >out.txt 2>err.txt
  local status=$? lines
  lines=$(grep -v -c 'XDG_RUNTIME_DIR' err.txt)
  [ "$status" -eq "$1" ] || fail "$3: status $status, expected $1"
  [ "$lines" -eq 1 ] || fail "$3: $lines lines on standard error, expected 1: $(cat err.txt)"
  grep -q -- "$2" err.txt || fail "$3: standard error lacks '$2': $(cat err.txt)"
}

# Alone, with no module anywhere near.
mkdir -p alone
cp "$zek" alone/zek
expect 2 "window module zek-window.so is neither beside zek nor in ../lib/zek" alone/zek

# Installed: PREFIX/bin/zek with PREFIX/lib/zek/zek-window.so. The module is loaded, and finds
# no display to open a window on.
mkdir -p prefix/bin prefix/lib/zek
cp "$zek" prefix/bin/zek
cp "$module" prefix/lib/zek/
expect 2 "no display found" prefix/bin/zek

# A file there that is no module is named with the loader's reason.
mkdir -p broken
cp "$zek" broken/zek
echo "not a module" >broken/zek-window.so
expect 2 "cannot load .*zek-window.so" broken/zek

[ $failed -eq 0 ] && echo "window module: all checks passed"
exit $failed
