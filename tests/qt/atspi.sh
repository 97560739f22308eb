#!/usr/bin/env bash
# The program as a screen reader meets it: a session bus and the AT-SPI
# accessibility bus of the test's own (at-spi2-core, started here), an X server
# (Xvfb, no window manager) and the program with its bridge forced on; then
# atspi_client.py checks roles, names, states, relations, text queries at every
# offset and boundary, EditableText and the announcement of the result.
# Also checks the window's icon (_NET_WM_ICON) and that Esc still ends the
# program with exit code 0 afterwards.
#
#   atspi.sh PATH/TO/quvenda
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --inside ]; then
  for tool in dbus-run-session Xvfb xdotool xprop /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "atspi: $tool is missing" >&2; exit 77; }
  done
  # Debian's pyatspi is for Debian's own Python, whatever python3 is first on PATH.
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "atspi: python3-pyatspi is missing" >&2; exit 77; }
  exec dbus-run-session -- "$0" --inside "$@"
fi
shift
program=$1
# shellcheck source=../x11.sh
. "$here/../x11.sh"
work=$(mktemp -d)
launcher_pid=
pid=
# A program that hangs may no longer end on SIGTERM: after 5 s it is killed.
end_process() {
  kill "$1" 2>/dev/null || return 0
  timeout 5 tail --pid="$1" -f /dev/null || kill -9 "$1" 2>/dev/null || true
}
cleanup() {
  [ -z "$pid" ] || end_process "$pid"
  [ -z "$launcher_pid" ] || kill "$launcher_pid" 2>/dev/null || true
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "atspi: $*" >&2
  exit 1
}

# A private runtime folder: the accessibility bus's socket goes there.
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_display "$work" atspi
# As a desktop session starts it: with the display known, so that the bus's
# address is also on the root window (AT_SPI_BUS), where Qt 5.15 looks first.
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >"$work/launcher.log" 2>&1 &
launcher_pid=$!
# (Read whole before matching: grep -q would end the pipe early, and pipefail
# would count xprop's broken pipe as a failure.)
bus_address() { xprop -root AT_SPI_BUS 2>/dev/null || true; }
for _ in $(seq 200); do
  [[ $(bus_address) == *unix:* ]] && break
  sleep 0.05
done
[[ $(bus_address) == *unix:* ]] || fail "the accessibility bus did not start"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" 2>"$work/program.log" &
pid=$!
window=$(timeout 30 xdotool search --sync --name '^Quvenda1\.01$' | head -n 1) ||
  fail "no window titled Quvenda1.01 appeared"

# The window's icon, as task bars and Alt+Tab read it.
icon=$(xprop -id "$window" _NET_WM_ICON)
[[ $icon == *"Icon (48 x 48)"* ]] || fail "the window has no 48 x 48 icon (${icon:0:80})"

/usr/bin/python3 "$here/atspi_client.py" "$pid" || fail "the accessibility checks failed"

# Still answering keys after all those queries: Esc ends it with 0.
kill -0 "$pid" 2>/dev/null || fail "the program ended during the checks"
xdotool windowfocus --sync "$window"
xdotool key Escape
status=0
timeout 20 tail --pid="$pid" -f /dev/null || fail "Esc did not end the program"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0"
echo "atspi: ok"
