# shellcheck shell=bash
# Sourced by the test and benchmark scripts that run a program on an X server
# of their own (Xvfb, no window manager).

# start_display WORK NAME [WIDTHxHEIGHT]: starts Xvfb (1366 x 768 unless
# told), sets xvfb_pid and exports DISPLAY; -noreset keeps the server from
# resetting between clients. Says so under NAME and fails when the server
# does not come up. The caller stops it: kill "$xvfb_pid".
start_display() {
  Xvfb -displayfd 1 -screen 0 "${3:-1366x768}x24" -nolisten tcp -noreset >"$1/display" \
    2>"$1/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$1/display" ] && break
    sleep 0.05
  done
  if [ ! -s "$1/display" ]; then
    echo "$2: Xvfb did not start" >&2
    cat "$1/xvfb.log" >&2
    return 1
  fi
  DISPLAY=":$(head -n1 "$1/display")"
  export DISPLAY
}

# stop_display: stops the server that start_display started, if it did.
stop_display() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  fi
  return 0
}

# window_geometry WINDOW: "LEFT TOP WIDTH HEIGHT" of an X window on its screen
# (xdotool's form for scripts, NAME=VALUE lines, rather than xwininfo's prose).
window_geometry() {
  xdotool getwindowgeometry --shell "$1" |
    awk -F= '$1 == "X" {x=$2} $1 == "Y" {y=$2} $1 == "WIDTH" {w=$2} $1 == "HEIGHT" {h=$2}
             END {print x, y, w, h}'
}

# full_pass_keys TOPUP BONUS RATE: the operator's full pass through XTEST to
# the focused window: each value typed and Enter, then Enter on 计算.
full_pass_keys() {
  xdotool type --delay 30 "$1"
  xdotool key Return
  xdotool type --delay 30 "$2"
  xdotool key Return
  xdotool type --delay 30 "$3"
  xdotool key Return Return
}
