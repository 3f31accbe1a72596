#!/usr/bin/env bash
# The window's size on a laptop's 1366x768 screen: it opens filling the work area's height at the
# picture's proportions, without a window manager and inside openbox's frame, and at that size from
# its first frame on. It remembers its size and full-screen state between sessions in the XDG
# config folder (a scratch one here), and a bad or unreadable settings file is ignored.
#   bash window_size_check.sh ZEK SOURCE_DIR BUILD_DIR
set -euo pipefail
# shellcheck source=../../tools/xvfb_display.sh
source "$2/tools/xvfb_display.sh"

zek=$1
build_dir=$3
work="$build_dir/window_size_check"
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)  # absolute, as XDG_CONFIG_HOME must be
export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/zek/window.conf"

xvfb_pid='' wm_pid='' zek_pid=''
StopOnExit zek_pid wm_pid xvfb_pid

fail() {
  echo "window size check: $*" >&2
  exit 1
}

for tool in Xvfb openbox xprop xdotool xwininfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash tools/deps.sh test installs it)"
done
StartFreeXvfb "$work/xvfb.log" 1366x768 || fail "no free X display between :97 and :160"

# Starts zek and waits for its window; sets zek_pid, wid and first_size (the size it was found at).
start_zek() {
  "$zek" "$@" >"$work/zek.log" 2>&1 &
  zek_pid=$!
  wid=''
  for _ in $(seq 200); do
    wid=$(xdotool search --onlyvisible --name '^ZEK$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    kill -0 "$zek_pid" 2>/dev/null || fail "zek ended before its window opened: $(cat "$work/zek.log")"
    sleep 0.05
  done
  [ -n "$wid" ] || fail "no window titled ZEK within 10 seconds"
  first_size=$(window_size)
}
window_size() { xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
# Ends zek as the close button does (the window manager's close, or a quit without one).
close_zek() {
  if [ -n "$wm_pid" ]; then
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers alt+F4
  else
    kill -TERM "$zek_pid"
  fi
  local status=''
  for _ in $(seq 50); do
    if ! kill -0 "$zek_pid" 2>/dev/null; then
      wait "$zek_pid" && status=0 || status=$?
      break
    fi
    sleep 0.1
  done
  [ "$status" = 0 ] || fail "zek did not end cleanly (status '$status'): $(cat "$work/zek.log")"
  zek_pid=''
}
# The window's size stays what it was when it appeared: it was made at the size it keeps.
expect_kept_size() { # $1: what
  sleep 1.5
  [ "$(window_size)" = "$first_size" ] || fail "$1: the window appeared at $first_size and then became $(window_size)"
}

# ---- No window manager: the work area is the screen ----
start_zek
expect_kept_size "no window manager"
[ "$first_size" = 1123x768 ] || fail "without a window manager the window opened at $first_size, not 1123x768 (the screen's height)"
close_zek
grep -qx 'window = 1123x768' "$settings" || fail "the size was not remembered: $(cat "$settings" 2>&1)"
grep -qx 'fullscreen = no' "$settings" || fail "the window state was not remembered: $(cat "$settings")"
echo "no window manager: opens at 1123x768 and remembers it"

# ---- openbox: the window and its frame fill the work area's height ----
StartOpenbox "$work/openbox.log" || fail "openbox did not take the screen: $(cat "$work/openbox.log")"
rm -rf "$XDG_CONFIG_HOME"
start_zek
expect_kept_size "openbox"
read -r frame_left frame_right frame_top frame_bottom < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
# The first desktop's work area: x, y, width, height.
read -r _ area_y _ area_height _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,/ /g')
height=${first_size#*x}
[ $((height + frame_top + frame_bottom)) -eq "$area_height" ] ||
  fail "inside openbox the window opened at $first_size with a frame of $frame_top+$frame_bottom rows: $((height + frame_top + frame_bottom)), not the work area's $area_height"
width=${first_size%x*}
[ $((width + frame_left + frame_right)) -le 1366 ] || fail "the framed window is wider than the screen: $first_size"
echo "openbox: opens at $first_size, with its frame the work area's height ($area_height, from $area_y)"

# ---- A remembered size is reopened; a changed one is remembered ----
close_zek
printf 'window = 900x616\nfullscreen = no\n' >"$settings"
start_zek
expect_kept_size "a remembered size"
[ "$first_size" = 900x616 ] || fail "the remembered 900x616 reopened at $first_size"
xdotool windowsize --sync "$wid" 1000 700 2>/dev/null || xdotool windowsize "$wid" 1000 700
sleep 1
close_zek
grep -qx 'window = 1000x700' "$settings" || fail "the new size was not remembered: $(cat "$settings")"
start_zek
[ "$first_size" = 1000x700 ] || fail "the remembered 1000x700 reopened at $first_size"
echo "reopens at a remembered size, and remembers a new one"

# ---- Full screen is remembered, and the windowed size with it ----
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
xdotool key --clearmodifiers F11
sleep 1.2
[ "$(window_size)" = 1366x768 ] || fail "F11 did not fill the screen: $(window_size)"
close_zek
grep -qx 'fullscreen = yes' "$settings" || fail "full screen was not remembered: $(cat "$settings")"
grep -qx 'window = 1000x700' "$settings" || fail "full screen lost the windowed size: $(cat "$settings")"
start_zek
sleep 1.2
[ "$(window_size)" = 1366x768 ] || fail "the remembered full screen reopened at $(window_size)"
xdotool key --clearmodifiers F11
sleep 1.2
[ "$(window_size)" = 1000x700 ] || fail "out of the remembered full screen the window is $(window_size), not 1000x700"
close_zek
grep -qx 'fullscreen = no' "$settings" || fail "leaving full screen was not remembered: $(cat "$settings")"
echo "remembers full screen, and the windowed size beside it"

# ---- A bad settings file, or one that cannot be read, opens as the first time ----
default_size=''
for bad in garbage folder unreadable; do
  rm -rf "$settings"
  case $bad in
    garbage) head -c 3000 /dev/urandom >"$settings"; printf '\nwindow = 99999999999x2\n' >>"$settings" ;;
    folder) mkdir -p "$settings" ;;
    unreadable) printf 'window = 700x480\n' >"$settings"; chmod 000 "$settings" ;;
  esac
  start_zek
  # A root user reads any file: then the unreadable one is simply read.
  if [ "$bad" = unreadable ] && [ -r "$settings" ]; then
    [ "$first_size" = 700x480 ] || fail "a readable settings file of 700x480 opened at $first_size"
  elif [ -z "$default_size" ]; then
    default_size=$first_size
  else
    [ "$first_size" = "$default_size" ] || fail "with a $bad settings file the window opened at $first_size, not $default_size"
  fi
  close_zek
  echo "a $bad settings file: opens at $first_size, ends cleanly"
done
rm -rf "$settings"

echo "window size check passed"
