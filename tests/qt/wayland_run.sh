#!/usr/bin/env bash
# The real program on a Wayland compositor (Debian's weston), on Qt's own
# wayland platform, in two runs:
#
# 1. weston's headless backend, no X display: the program picks Qt's
#    wayland platform itself; the window's xdg toplevel carries the title
#    and the app id of packaging/quvenda.desktop, has the fixed outer size
#    380 × 250, and shows the dark cyan client area with its captions (a
#    screenshot taken by weston itself). The headless backend has no input
#    devices at all, so this run cannot type.
# 2. weston nested in an Xvfb (its X11 backend): XTEST keys reach weston's
#    seat and from there the program as ordinary wl_keyboard events; typing
#    goes into 编辑框1 at once, Enter walks the fields, Enter on 计算按钮
#    calculates, and Esc ends the program with exit code 0.
#
# Under Wayland the compositor places the window; nothing here looks at where.
#
#   wayland_run.sh PATH/TO/quvenda PATH/TO/quvenda.desktop [SCREENSHOT.png]
set -euo pipefail
pixels=$(cd "$(dirname "$0")" && pwd)/pixels.py
# WAYLAND_DEBUG names an object by its interface and id: libwayland 1.21
# writes xdg_surface@14, 1.23 xdg_surface#14.
object='[@#][0-9]*'

if [ "${1:-}" != --nested ]; then
  for tool in weston weston-screenshooter xvfb-run xdotool convert python3; do
    command -v "$tool" >/dev/null || { echo "wayland_run: $tool is missing" >&2; exit 77; }
  done
fi
# The interpreter itself, found once: a version manager's python3 can take
# seconds to start, and the pictures are read many times.
python=$(python3 -c 'import sys; print(sys.executable)')

fail() {
  echo "wayland_run: $*" >&2
  exit 1
}

stop_all() {  # the program and weston, whichever still run (set -e holds in traps too)
  if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ -n "${weston_pid:-}" ]; then kill "$weston_pid" 2>/dev/null || true; fi
}

start_weston() {  # start_weston BACKEND: a private compositor; sets weston_pid
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  export WAYLAND_DISPLAY=${QUVENDA_WAYLAND_SOCKET:-quvenda-test}-$$
  weston --backend="$1" --use-pixman --socket="$WAYLAND_DISPLAY" --width=1366 --height=768 \
    --idle-time=0 --debug >"$work/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && return 0
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$work/weston.log" >&2
  fail "weston ($1) did not start"
}

start_program() {  # start_program [ENV...]: the program, on Wayland; sets pid
  env "$@" WAYLAND_DEBUG=1 "$program" 2>"$work/client.log" &
  pid=$!
  # Up when it has drawn its first frame and acknowledged the configure.
  for _ in $(seq 200); do
    grep -q "xdg_surface$object\\.ack_configure" "$work/client.log" &&
      grep -q "wl_surface$object\\.commit" "$work/client.log" && { sleep 0.5; return 0; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -v '^\[' "$work/client.log" >&2 || true
  fail "the program did not show a window on Wayland"
}

screenshot() {  # screenshot OUT.png: the compositor's whole output, once it is still
  local previous=
  # weston's desktop shell fades its output in from black at start-up: the
  # picture counts once two in a row are the same.
  for _ in $(seq 20); do
    rm -f "$work"/wayland-screenshot-*.png
    (cd "$work" && weston-screenshooter) || fail "weston-screenshooter failed"
    mv "$work"/wayland-screenshot-*.png "$1"
    local now
    now=$("$python" "$pixels" digest "$1")
    [ "$now" = "$previous" ] && return 0
    previous=$now
    sleep 0.3
  done
  fail "the compositor's output never stood still"
}

last_request() {  # last_request NAME: the arguments of the last such request
  sed -n "s/.* -> xdg_[a-z]*$object\.$1(\(.*\))\$/\1/p" "$work/client.log" | tail -n 1
}

if [ "${1:-}" = --nested ]; then
  # Run 2, inside the Xvfb: weston's X11 backend takes the X server's input.
  shift
  program=$1 work=$2
  start_weston x11-backend.so
  pid=
  trap stop_all EXIT
  start_program QT_QPA_PLATFORM=wayland  # not the Xvfb, which is weston's
  xdotool mousemove 1000 600  # over weston's window: its seat gets the keys
  sleep 0.3
  grep -q "wl_keyboard$object\\.enter" "$work/client.log" || fail "the window never got the keyboard"
  xdotool type --delay 50 '1a00'
  xdotool key Return
  xdotool type --delay 50 20
  xdotool key Return
  xdotool type --delay 50 1
  xdotool key Return Return
  sleep 0.5
  screenshot "$work/typed.png"
  # The result field's red digits, somewhere on the output: only a
  # calculation writes red text.
  red=$("$python" "$pixels" count "$work/typed.png" 'r > 0.8 and g < 0.3 and b < 0.3')
  [ "$red" -gt 10 ] || fail "no result shown after typing 100, 20, 1 and Enter on 计算按钮 ($red red pixels)"
  grep -q "wl_keyboard$object\\.key(" "$work/client.log" || fail "no wl_keyboard key events reached the program"
  xdotool key Escape
  status=0
  timeout 10 tail --pid="$pid" -f /dev/null || fail "Esc did not end the program"
  wait "$pid" || status=$?
  pid=
  if [ "$status" -ne 0 ]; then
    grep -v '^\[' "$work/client.log" | tail -n 30 >&2  # what the program said, not the protocol
    fail "exit code $status after Esc, not 0"
  fi
  exit 0
fi

program=$1
desktop=$2
shot=${3:-}
work=$(mktemp -d)
weston_pid=
pid=
trap 'stop_all; rm -rf "$work"' EXIT

# Run 1: headless, as in a Wayland session without X: the program has to
# choose Qt's wayland platform by itself.
start_weston headless-backend.so
start_program -u DISPLAY -u QT_QPA_PLATFORM
title=$(last_request set_title)
app_id=$(last_request set_app_id)
geometry=$(last_request set_window_geometry)
min_size=$(last_request set_min_size)
max_size=$(last_request set_max_size)
echo "wayland_run: title $title, app id $app_id, window geometry $geometry, min $min_size, max $max_size"
[ "$title" = '"Quvenda1.01"' ] || fail "title $title, not \"Quvenda1.01\""
[ "$app_id" = "\"$(basename "$desktop" .desktop)\"" ] || fail "app id $app_id does not name $(basename "$desktop")"
[ "$geometry" = "0, 0, 380, 250" ] || fail "window geometry $geometry, not 380 × 250"
[ -n "$min_size" ] && [ "$min_size" = "$max_size" ] || fail "resizable: min $min_size, max $max_size"
screenshot "$work/headless.png"
[ -z "$shot" ] || cp "$work/headless.png" "$shot"
python3 - "$pixels" "$work/headless.png" <<'PY' || fail "the window on the compositor's output is not as it should be"
import os, sys
sys.path.insert(0, os.path.dirname(sys.argv[1]))
from pixels import Image
shot = Image(sys.argv[2])
w, h, px = shot.w, shot.h, shot.px
cyan = [(x, y) for y in range(h) for x in range(w) if px(x, y) == (0, 128, 128)]
if not cyan:
    sys.exit("no dark cyan (0, 128, 128) on the output")
xs, ys = [p[0] for p in cyan], [p[1] for p in cyan]
left, top, right, bottom = min(xs), min(ys), max(xs), max(ys)
cw, ch = right - left + 1, bottom - top + 1
# The client area lies inside the 380 × 250 window, which also holds the
# title bar and frame the program draws itself (Wayland has no frame of the
# compositor's here); it fills nearly all of it.
print(f"wayland_run: dark cyan client area {cw} x {ch} at {left},{top}")
if not (340 <= cw <= 380 and 200 <= ch <= 250):
    sys.exit(f"dark cyan area {cw} x {ch} does not fit a 380 x 250 window")
share = len(cyan) / (cw * ch)
yellow = sum(1 for y in range(top, bottom + 1) for x in range(left, right + 1)
             if px(x, y)[0] > 200 and px(x, y)[1] > 200 and px(x, y)[2] < 80)
print(f"wayland_run: {share:.0%} of it dark cyan, {yellow} yellow caption pixels")
if share < 0.6 or yellow < 40:
    sys.exit("the client area is not the dark cyan form with its captions")
PY
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
kill "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
weston_pid=

# Run 2: nested in an Xvfb, with a keyboard.
xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" "$0" --nested "$program" "$work" ||
  fail "the keyboard run on Wayland failed"
echo "wayland_run: ok"
