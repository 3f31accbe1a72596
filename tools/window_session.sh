# Sourced by the window checks after tools/xvfb_display.sh: starting zek's window on the virtual
# desktop and waiting for it to end. They need $zek, $work and a fail function of the check's.
# start_zek ARGUMENTS...: runs zek with them, logging into $work/zek.log; sets zek_pid and wid
# (the window titled ZEK, activated), or fails within twenty seconds (a loaded machine may take
# several to start it).
start_zek() {
  "$zek" "$@" >"$work/zek.log" 2>&1 &
  zek_pid=$!
  wid=''
  for _ in $(seq 200); do
    wid=$(xdotool search --name '^ZEK$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    kill -0 "$zek_pid" 2>/dev/null || fail "zek ended before its window opened: $(cat "$work/zek.log")"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window titled ZEK within 20 seconds"
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
}

# wait_for_end WHAT: zek ends with status 0 within twenty seconds of WHAT ended it (at once on
# a quiet machine; a loaded one may take seconds to let it write its last lines and close the
# display); clears zek_pid.
wait_for_end() {
  local status=''
  for _ in $(seq 200); do
    if ! kill -0 "$zek_pid" 2>/dev/null; then
      wait "$zek_pid" && status=0 || status=$?
      break
    fi
    sleep 0.1
  done
  [ -n "$status" ] || fail "zek still runs 20 seconds after $1"
  [ "$status" -eq 0 ] || fail "zek ended with status $status after $1: $(cat "$work/zek.log")"
  zek_pid=''
}

# recorded_key RECORDING KEY AS_RECORDED: presses KEY (an xdotool key name) in the window, then
# waits until a line the recording (zek's --record FILE) gets after that holds AS_RECORDED, the
# key as the recording writes it (" x ", "\x1b"): the program has taken the key in one of its
# waits, and the next key goes to what follows. Fails after twenty seconds.
recorded_key() {
  local recording=$1 key=$2 as_recorded=$3 lines
  lines=$(cat "$recording" 2>/dev/null | wc -l)
  xdotool key --clearmodifiers "$key"
  wait_recorded "$recording" "$lines" "$as_recorded" || fail "zek did not take the key $key within 20 seconds"
}

# wait_recorded RECORDING LINES TEXT [TIMES]: waits until the lines of the recording after its
# first LINES hold TEXT, TIMES times (default once) in all; returns 1 after twenty seconds.
wait_recorded() {
  local recording=$1 lines=$2 text=$3 times=${4:-1}
  for _ in $(seq 200); do
    [ "$(tail -n "+$((lines + 1))" "$recording" 2>/dev/null | grep -oF -- "$text" | wc -l)" -ge "$times" ] && return 0
    kill -0 "$zek_pid" 2>/dev/null || fail "zek ended while its recording did not yet hold $text: $(cat "$work/zek.log")"
    sleep 0.1
  done
  return 1
}

# What the window shows, waited for rather than slept for: each captures the window's inside
# ($wid) into $work/NAME.ppm again and again until it shows the state asked for, and fails
# when it does not within twenty seconds. They set capture_before and capture_after, the
# seconds (since the epoch) around the last capture.
capture_window() { # NAME
  capture_before=$(date +%s.%N)
  import -window "$wid" -depth 8 "ppm:$work/$1.ppm"
  capture_after=$(date +%s.%N)
}

# until_bar NAME PATTERN [SECONDS]: until the replay's time bar says PATTERN (an extended
# regular expression) at SECONDS or more of session time; sets bar_words and bar_seconds.
until_bar() {
  local name=$1 pattern=$2 least=${3:-0} deadline=$((SECONDS + 20))
  while :; do
    capture_window "$name"
    bar_words=$("${window_compare[@]}" bar "$work/$name.ppm")
    bar_seconds=$(awk -F'[: ]' '/^[0-9]+:[0-9][0-9]:[0-9][0-9]\.[0-9] / { print $1 * 3600 + $2 * 60 + $3 }' <<<"$bar_words")
    if [ -n "$bar_seconds" ] && [[ $bar_words =~ $pattern ]] &&
      awk -v s="$bar_seconds" -v l="$least" 'BEGIN { exit !(s >= l) }'; then
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "the time bar does not say /$pattern/ at $least s or later within 20 seconds: \"$bar_words\""
    sleep 0.1
  done
}

# until_picture NAME AREA PICTURE...: until the capture (AREA as window_compare.py takes it) is
# one of the headless pictures named; sets shown to that picture.
until_picture() {
  local name=$1 area=$2 deadline=$((SECONDS + 20))
  shift 2
  capture_window "$name"
  until shown=$("${window_compare[@]}" pick "$work/$name.ppm" "$area" "$@" 2>/dev/null); do
    [ "$SECONDS" -lt "$deadline" ] || fail "the window at $name shows none of: ${*##*/}"
    sleep 0.1
    capture_window "$name"
  done
}

# settled_capture NAME: until two captures a second apart are the same: the screen the program
# drew last, for a screen that is not known beforehand (an end report).
settled_capture() {
  local name=$1 deadline=$((SECONDS + 20))
  capture_window "$name"
  while :; do
    sleep 1
    mv "$work/$name.ppm" "$work/$name.before.ppm"
    capture_window "$name"
    cmp -s "$work/$name.ppm" "$work/$name.before.ppm" && break
    [ "$SECONDS" -lt "$deadline" ] || fail "the window at $name does not settle within 20 seconds"
  done
  rm -f "$work/$name.before.ppm"
}
