#!/usr/bin/env bash
# The real program on X servers (Xvfb, no window manager) at scale 1 and at
# scale 2 (QT_SCALE_FACTOR=2 on a screen twice as large): at scale 2 the
# window is 760 × 500 device pixels, centred, every field and button twice
# as far and twice as large, every caption in the same place, the colours
# the same, and the text drawn at the larger size rather than stretched.
#
#   hidpi_layout.sh PATH/TO/quvenda [DIR]
#
# With DIR it keeps both screenshots there (scale1.png, scale2.png).
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  for tool in xvfb-run xdotool import convert python3; do
    command -v "$tool" >/dev/null || { echo "hidpi_layout: $tool is missing" >&2; exit 77; }
  done
  program=$1
  keep=${2:-}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" "$0" --inside "$program" 1 "$work/scale1"
  xvfb-run -a -s "-screen 0 2732x1536x24 -nolisten tcp" "$0" --inside "$program" 2 "$work/scale2"
  if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$work/scale1.png" "$work/scale2.png" "$keep/"
  fi
  exec python3 "$(dirname "$0")/hidpi_compare.py" "$work/scale1" "$work/scale2"
fi

# --inside PROGRAM SCALE OUT: one run on this server; OUT.png, OUT.rgb, OUT.geometry
program=$2
scale=$3
out=$4
# shellcheck source=../x11.sh
. "$(dirname "$0")/../x11.sh"
fail() {
  echo "hidpi_layout: scale $scale: $*" >&2
  exit 1
}
QT_SCALE_FACTOR=$scale "$program" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^Quvenda1\.01$' | head -n 1) ||
  fail "no window titled Quvenda1.01 appeared"
# Something to read in every field, typed as the operator would.
xdotool windowfocus --sync "$window"
sleep 0.3
full_pass_keys 100 20 1
sleep 0.5
read -r x y w h < <(window_geometry "$window")
echo "$x $y $w $h" >"$out.geometry"
import -window root "$out.root.png"
python3 "$(dirname "$0")/pixels.py" crop "$out.root.png" "${w}x${h}+${x}+${y}" "$out.png"
python3 "$(dirname "$0")/pixels.py" rgb "$out.png" "$out.rgb"
xdotool key Escape
status=0
timeout 10 tail --pid="$pid" -f /dev/null || fail "Esc did not end the program"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after Esc"
