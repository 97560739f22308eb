#!/usr/bin/env bash
# The installed kind of run: the real program on a real X server (Xvfb, no
# window manager), driven by synthetic key presses through XTEST. Checks the
# window's place and size, the colours of a full pass's result on screen,
# that Shift+Esc leaves the window open and that Esc ends the program with
# exit code 0.
#
#   x11_full_pass.sh PATH/TO/quvenda [SCREENSHOT.png]
#
# With a screenshot path it also saves the window after the full pass (that
# is how docs/linux.png is made).
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  for tool in xvfb-run xdotool xset import convert python3; do
    command -v "$tool" >/dev/null || { echo "x11_full_pass: $tool is missing" >&2; exit 77; }
  done
  exec xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" "$0" --inside "$@"
fi
shift
program=$1
shot=${2:-}
# shellcheck source=../x11.sh
. "$(dirname "$0")/../x11.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "x11_full_pass: $*" >&2
  exit 1
}

"$program" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^Quvenda1\.01$' | head -n 1) ||
  fail "no window titled Quvenda1.01 appeared"

# Centred on 1366 × 768 with truncating halves; no window manager, no frame.
read -r x y w h < <(window_geometry "$window")
[ "$x $y $w $h" = "493 259 380 250" ] || fail "window at $x,$y size ${w}x$h, not 493,259 380x250"

xdotool windowfocus --sync "$window"
sleep 0.3
# Typing goes to 编辑框1 at once; letters, the blank and the plus are dropped.
full_pass_keys '1a0 +0' 20 1
sleep 0.5

pixels=$(dirname "$0")/pixels.py
# The interpreter itself, found once: a version manager's python3 can take
# seconds to start, and the pictures are read many times.
python=$(python3 -c 'import sys; print(sys.executable)')
import -window root "$work/root.png"
"$python" "$pixels" crop "$work/root.png" 380x250+493+259 "$work/window.png"
[ -z "$shot" ] || cp "$work/window.png" "$shot"

pixel() {  # pixel X Y: the colour at a client position, as r,g,b
  "$python" "$pixels" pixel "$work/window.png" "$1" "$2"
}
near() {  # near LEFT TOP WIDTH HEIGHT R G B: pixels of the box close to the colour (0..1 each)
  "$python" "$pixels" near "$work/window.png" "$@"
}
[ "$(pixel 3 3)" = "0,128,128" ] || fail "client background is $(pixel 3 3), not 0,128,128"
[ "$(pixel 150 60)" = "0,128,128" ] || fail "background between the controls is $(pixel 150 60)"
for label in "41 30 50 20" "41 80 50 20" "41 130 50 20" "181 158 50 20"; do
  # shellcheck disable=SC2086
  n=$(near $label 1 1 0)
  [ "$n" -gt 10 ] || fail "caption at $label has $n yellow pixels"
  n=$(near $label 0 1 0)
  [ "$n" -eq 0 ] || fail "caption at $label has $n green pixels"
done
n=$(near 8 190 358 20 0 1 0)
[ "$n" -gt 10 ] || fail "credit line has $n green pixels"
n=$(near 238 160 56 16 1 0 0)
[ "$n" -gt 10 ] || fail "result field has $n red pixels: no result shown"
n=$(near 98 32 36 16 0 0 0)
[ "$n" -gt 5 ] || fail "编辑框1 shows no black digits"
n=$(near 98 32 36 16 1 1 1)
[ "$n" -gt 300 ] || fail "编辑框1 is not white inside ($n white pixels)"

grab() {  # the window as it is now, into $work/window.png
  import -window root "$work/root.png"
  "$python" "$pixels" crop "$work/root.png" 380x250+493+259 "$work/window.png"
}
result_shown() { [ "$(near 238 160 56 16 1 0 0)" -gt 10 ]; }
face() {  # face TOP NAME: keeps a button's face (left 200, 110 × 30) as NAME.png
  "$python" "$pixels" crop "$work/window.png" "106x26+202+$(($1 + 2))" "$work/$2.png"
}
drawn_pressed() {  # drawn_pressed HELD RELEASED: the two faces differ
  [ "$("$python" "$pixels" differ "$work/$1.png" "$work/$2.png")" -gt 200 ]
}
field1_shown() { [ "$(near 98 32 36 16 0 0 0)" -gt 5 ]; }

# Space held on a button, repeating fast (the release+press pairs of an X
# server's auto-repeat), only keeps it pressed; letting go clicks it.
xset r on
xset r rate 150 60
xdotool key Tab Tab  # 计算按钮 → 编辑框4 → 清除按钮
xdotool keydown space
sleep 1.5
grab
field1_shown || fail "holding Space on 清除按钮 cleared the fields before the release"
result_shown || fail "holding Space on 清除按钮 cleared the result before the release"
face 32 clear-held
xdotool keyup space
sleep 0.5
grab
face 32 clear-released
drawn_pressed clear-held clear-released || fail "清除按钮 was not drawn pressed while Space was held"
! field1_shown || fail "releasing Space on 清除按钮 did not clear 编辑框1"
! result_shown || fail "releasing Space on 清除按钮 did not clear the result"

xdotool key Tab  # 清除按钮 → 编辑框1
xdotool type --delay 30 100
xdotool key Return
xdotool type --delay 30 20
xdotool key Return
xdotool type --delay 30 1
xdotool key Return  # to 计算按钮, which does not calculate on its arrival
xdotool keydown space
sleep 1.5
grab
! result_shown || fail "holding Space on 计算按钮 calculated before the release"
face 87 calc-held
xdotool keyup space
sleep 0.5
grab
face 87 calc-released
drawn_pressed calc-held calc-released || fail "计算按钮 was not drawn pressed while Space was held"
result_shown || fail "releasing Space on 计算按钮 did not calculate"

# A right press on 计算按钮 while the rate is typed: no focus, no click. Had
# it taken the focus, the first Enter below would calculate.
xdotool mousemove --sync $((493 + 255)) $((259 + 46)) click 1  # 清除按钮
xdotool mousemove --sync $((493 + 116)) $((259 + 140)) click 1  # 编辑框3
xdotool type --delay 30 0.50
xdotool mousemove --sync $((493 + 255)) $((259 + 102)) mousedown 3
sleep 0.3
xdotool mouseup 3
sleep 0.3
xdotool key Return  # 编辑框3 → 计算按钮
sleep 0.3
grab
! result_shown || fail "a right press on 计算按钮 gave it the focus or clicked it"
xdotool key Return
sleep 0.3
grab
result_shown || fail "Enter on 计算按钮 did not calculate after the right press"

xdotool key shift+Escape
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "Shift+Esc ended the program"
xdotool key Escape
status=0
timeout 10 tail --pid="$pid" -f /dev/null || fail "Esc did not end the program"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0"
echo "x11_full_pass: ok"
