# shellcheck shell=bash
# Sourced by the tests that meet the program as a screen reader does
# (atspi.sh, orca.sh), inside a session bus of their own: the X server, the
# accessibility bus as a desktop session starts it, and the program with its
# bridge forced on.

# shellcheck source=../x11.sh
. "$(dirname "${BASH_SOURCE[0]}")/../x11.sh"

launcher_pid=
pid=
window=

# end_process PID: a program that hangs may no longer end on SIGTERM: after
# 5 s it is killed.
end_process() {
  kill "$1" 2>/dev/null || return 0
  timeout 5 tail --pid="$1" -f /dev/null || kill -9 "$1" 2>/dev/null || true
}

# stop_a11y_session: the program, the bus and the display, whichever started.
stop_a11y_session() {
  [ -z "$pid" ] || end_process "$pid"
  pid=
  [ -z "$launcher_pid" ] || kill "$launcher_pid" 2>/dev/null || true
  launcher_pid=
  stop_display
}

# start_a11y_session WORK NAME PROGRAM [LAUNCHER-OPTION...]: Xvfb, then the
# accessibility bus with the display known, so that the bus's address is also
# on the root window (AT_SPI_BUS), where Qt 5.15 looks first; then PROGRAM.
# Sets pid and window; says what failed under NAME and returns 1.
start_a11y_session() {
  local work=$1 name=$2 program=$3
  shift 3
  start_display "$work" "$name" || return 1
  /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 "$@" >"$work/launcher.log" 2>&1 &
  launcher_pid=$!
  local _
  for _ in $(seq 200); do
    [[ $(a11y_bus_address) == *unix:* ]] && break
    sleep 0.05
  done
  [[ $(a11y_bus_address) == *unix:* ]] ||
    { echo "$name: the accessibility bus did not start" >&2; return 1; }
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" 2>"$work/program.log" &
  pid=$!
  window=$(timeout 30 xdotool search --sync --name '^Quvenda1\.01$' | head -n 1) ||
    { echo "$name: no window titled Quvenda1.01 appeared" >&2; return 1; }
}

# (Read whole before matching: grep -q would end the pipe early, and pipefail
# would count xprop's broken pipe as a failure.)
a11y_bus_address() { xprop -root AT_SPI_BUS 2>/dev/null || true; }
