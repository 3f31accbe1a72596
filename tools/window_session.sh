# Sourced by the window checks after tools/xvfb_display.sh: starting zek's window on the virtual
# desktop and waiting for it to end. They need $zek, $work and a fail function of the check's.
# start_zek ARGUMENTS...: runs zek with them, logging into $work/zek.log; sets zek_pid and wid
# (the window titled ZEK, activated), or fails within ten seconds.
start_zek() {
  "$zek" "$@" >"$work/zek.log" 2>&1 &
  zek_pid=$!
  wid=''
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^ZEK$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    kill -0 "$zek_pid" 2>/dev/null || fail "zek ended before its window opened: $(cat "$work/zek.log")"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window titled ZEK within 10 seconds"
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
}

# wait_for_end WHAT: zek ends with status 0 within five seconds of WHAT ended it; clears zek_pid.
wait_for_end() {
  local status=''
  for _ in $(seq 50); do
    if ! kill -0 "$zek_pid" 2>/dev/null; then
      wait "$zek_pid" && status=0 || status=$?
      break
    fi
    sleep 0.1
  done
  [ -n "$status" ] || fail "zek still runs 5 seconds after $1"
  [ "$status" -eq 0 ] || fail "zek ended with status $status after $1: $(cat "$work/zek.log")"
  zek_pid=''
}

# recorded_key RECORDING KEY AS_RECORDED: presses KEY (an xdotool key name) in the window, then
# waits until a line the recording (zek's --record FILE) gets after that holds AS_RECORDED, the
# key as the recording writes it (" x ", "\x1b"): the program has taken the key in one of its
# waits, and the next key goes to what follows. Fails after twenty seconds.
recorded_key() {
  local recording=$1 key=$2 as_recorded=$3 lines
  lines=$(wc -l <"$recording")
  xdotool key --clearmodifiers "$key"
  for _ in $(seq 200); do
    tail -n "+$((lines + 1))" "$recording" | grep -qF -- "$as_recorded" && return 0
    kill -0 "$zek_pid" 2>/dev/null || fail "zek ended before it took the key $key: $(cat "$work/zek.log")"
    sleep 0.1
  done
  fail "zek did not take the key $key within 20 seconds"
}
