# Sourced by the scripts that run the window on a virtual X server.
# StartFreeXvfb LOG: starts Xvfb (1920x1440) on the first free display from :97
# to :160, logging to LOG; sets display and xvfb_pid, and DISPLAY. A server that
# cannot have its display number gives up at once, so the next one is tried.
# Returns 1 when none is free.
StartFreeXvfb() {
  local log=$1 n
  display=''
  for n in $(seq 97 160); do
    Xvfb ":$n" -screen 0 1920x1440x24 -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
        sleep 0.3
        kill -0 "$xvfb_pid" 2>/dev/null && display=":$n"
        break
      fi
      sleep 0.1
    done
    [ -n "$display" ] && break
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=''
  done
  [ -n "$display" ] || return 1
  export DISPLAY=$display
}
