# Sourced by the scripts that run the window on a virtual X server.
# window_python: the interpreter python3 stands for, looked up once. python3 in PATH may be a
# version manager's shim that runs a few shell scripts on every call (a tenth of a second of
# CPU each), and the checks compare captures with Python many times a second while they wait.
window_python=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null || true)
[ -n "$window_python" ] || window_python=python3
# window_compare: the command that compares a capture of the window with the headless pictures.
window_compare=("$window_python" "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/host_checks/window_compare.py")
# StartFreeXvfb LOG [WxH]: starts Xvfb (a screen of WxH, default 1920x1440) on a
# free display, logging to LOG; sets display and xvfb_pid, and DISPLAY. The server picks the display itself
# (-displayfd) and says which once it takes connections, so checks started at
# the same moment never contend for one. A server that says its number but then
# takes no client (seen when another check's server on that number was still
# shutting down and took the socket's name with it) is stopped and another one
# started, up to three times. Waits are deadlines, not pauses: on a loaded
# machine a server may take several seconds to start. Returns 1 when none started.
StartFreeXvfb() {
  local log=$1 size=${2:-1920x1440} attempt
  for attempt in 1 2 3; do
    StartOneXvfb "$log" "$size" || continue
    XvfbTakesClients && return 0
    echo "zek checks: display $display said it was ready but took no client (attempt $attempt)" >>"$log"
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true
  done
  display=''
  xvfb_pid=''
  return 1
}

# StartOneXvfb LOG WxH: one Xvfb, up to 30 s for it to say its display number.
StartOneXvfb() {
  local log=$1 size=$2 said number=''
  display=''
  xvfb_pid=''
  said=$(mktemp) || return 1
  # -noreset: without it the server resets when its last client leaves (the
  # probe below), and a client that connects during the reset is refused.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$said" >>"$log" 2>&1 &
  xvfb_pid=$!
  # The number arrives as one line; a line not yet ended is not read.
  for _ in $(seq 300); do
    read -r number <"$said" && break
    number=''
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$said"
  if [ -z "$number" ]; then
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=''
    return 1
  fi
  display=":$number"
  export DISPLAY=$display
}

# XvfbTakesClients: true once a client can talk to $DISPLAY (up to 10 s).
XvfbTakesClients() {
  for _ in $(seq 100); do
    xprop -root >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# StartOpenbox LOG: starts openbox on $DISPLAY, logging to LOG, and waits up to
# thirty seconds until it has the screen; sets wm_pid. An openbox that ends
# before it takes the screen is started again, up to three times. Returns 1
# when none took the screen.
StartOpenbox() {
  local log=$1 attempt
  for attempt in 1 2 3; do
    openbox >>"$log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 300); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$wm_pid" 2>/dev/null && return 1
    wait "$wm_pid" 2>/dev/null || true
    echo "zek checks: openbox ended before it took the screen (attempt $attempt)" >>"$log"
  done
  return 1
}

# StartVirtualDesktop WORK: what the window checks need before a window opens.
# Checks for the tools they drive, then starts Xvfb on a free display and
# openbox on it, logging into WORK; sets xvfb_pid, wm_pid and DISPLAY. Returns 1
# with the reason in desktop_problem. The window remembers its size in
# WORK/config (XDG_CONFIG_HOME is set to it), never in the real config folder.
StartVirtualDesktop() {
  local work=$1 tool
  desktop_problem=''
  XDG_CONFIG_HOME="$(cd "$work" && pwd)/config"
  export XDG_CONFIG_HOME
  for tool in Xvfb openbox xprop xdotool import convert python3; do
    if ! command -v "$tool" >/dev/null; then
      desktop_problem="$tool is missing (bash tools/deps.sh test installs it)"
      return 1
    fi
  done
  if ! StartFreeXvfb "$work/xvfb.log"; then
    desktop_problem="Xvfb did not start: $(cat "$work/xvfb.log")"
    return 1
  fi
  if ! StartOpenbox "$work/openbox.log"; then
    desktop_problem="openbox did not take the screen: $(cat "$work/openbox.log")"
    return 1
  fi
}

# StopOnExit [--remove VAR] PIDVAR...: when the script ends (also on Ctrl-C or
# TERM), stops the processes whose ids the named variables then hold, in that
# order, each waited for, and then removes the folder VAR then names. Variables
# are read at the end, so a process started later is stopped too.
StopOnExit() {
  stop_remove=''
  if [ "$1" = --remove ]; then stop_remove=$2; shift 2; fi
  stop_pids=("$@")
  trap StopAtExit EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

StopAtExit() {
  local name pid
  for name in "${stop_pids[@]}"; do
    pid=${!name}
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  [ -n "$stop_remove" ] && [ -n "${!stop_remove}" ] && rm -rf "${!stop_remove}"
  return 0
}
