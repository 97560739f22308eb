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
# shellcheck source=a11y_session.sh
. "$here/a11y_session.sh"
work=$(mktemp -d)
cleanup() {
  stop_a11y_session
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
start_a11y_session "$work" atspi "$program" || exit 1

# The window's icon, as task bars and Alt+Tab read it: the property's numbers
# (width, height and that many pixels, for each size), not xprop's picture of it.
sizes=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON |
  /usr/bin/python3 -c '
import sys
text = sys.stdin.read()
name, sep, numbers = text.partition("=")
values = [int(v) for v in numbers.split(",")] if sep else []
at, sizes = 0, []
while at + 2 <= len(values):
    w, h = values[at], values[at + 1]
    if w * h == 0 or at + 2 + w * h > len(values):
        sys.exit("a %d x %d icon in %d numbers" % (w, h, len(values)))
    sizes.append("%dx%d" % (w, h))
    at += 2 + w * h
print(" ".join(sizes))') || sizes=
[[ " $sizes " == *" 48x48 "* ]] || fail "the window has no 48 x 48 icon (sizes: ${sizes:-none})"
echo "atspi: icon sizes $sizes"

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
