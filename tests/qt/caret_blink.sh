#!/usr/bin/env bash
# The real program on Xvfb: the caret of the focused field blinks, with a few
# typed digits and with a megabyte of pasted text in it. Screenshots of the
# field over a few blink periods must show exactly two pictures, told apart
# by a single caret-sized column of pixels and nothing else. And the blink
# costs the idle program next to nothing however long the text: Qt's own
# blink lays out and draws the whole line each time, a quarter of a core for
# a megabyte, where the field's own one inverts the caret's pixels.
#
#   caret_blink.sh PATH/TO/quvenda
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  for tool in xvfb-run xdotool xclip import convert python3; do
    command -v "$tool" >/dev/null || { echo "caret_blink: $tool is missing" >&2; exit 77; }
  done
  exec xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" "$0" --inside "$@"
fi
shift
program=$1
pixels=$(dirname "$0")/pixels.py
# The interpreter itself, found once: a version manager's python3 can take
# seconds to start, and the pictures are read many times.
python=$(python3 -c 'import sys; print(sys.executable)')
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
status=0

fail() {
  echo "caret_blink: $*" >&2
  status=1
}

# blinks WHAT: screenshots of 编辑框1 (client 96,30 40x20; the window at
# 493,259 with no frame) over about three seconds.
blinks() {
  local i
  for i in $(seq 12); do
    import -window root -crop 40x20+589+289 +repage "$work/shot-$i.png"
    sleep 0.23
  done
  local pictures
  "$python" "$pixels" digest "$work"/shot-{1..12}.png >"$work/digests"
  pictures=$(sort -u "$work/digests")
  local count
  count=$(printf '%s\n' "$pictures" | wc -l)
  if [ "$count" -ne 2 ]; then
    fail "$1: $count different pictures of the field, not 2 (caret on and off)"
    return
  fi
  # The two pictures differ only in the caret's column.
  local first second
  first=$(grep -nxF "$(printf '%s\n' "$pictures" | head -1)" "$work/digests" | head -1)
  second=$(grep -nxF "$(printf '%s\n' "$pictures" | tail -1)" "$work/digests" | head -1)
  local box
  box=$("$python" "$pixels" diffbox "$work/shot-${first%%:*}.png" "$work/shot-${second%%:*}.png")
  local w=${box%%x*} rest=${box#*x}
  local h=${rest%%+*}
  if [ "$w" -gt 2 ] || [ "$h" -lt 8 ] || [ "$h" -gt 20 ]; then
    fail "$1: the pictures differ in a ${box} box, not in one caret"
  else
    echo "caret_blink: $1: ok (the caret: $box)"
  fi
}

# cpu_ticks: the program's CPU time so far (user + system), in clock ticks.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$pid/stat")
  stat=${stat##*) }  # past the command name, which may hold blanks
  # shellcheck disable=SC2086
  set -- $stat
  echo $((${12} + ${13}))
}

# idle_blinks WHAT: blinks WHAT, and the program's share of one core over
# them must stay under 2 %. With a megabyte in the field its own blink
# measured 0.1 to 0.5 % here, Qt's 6 to 30 % (the more, the busier the
# machine).
idle_blinks() {
  local ticks_before ticks_after ns_before ns_after hz share
  hz=$(getconf CLK_TCK)
  ns_before=$(date +%s%N)
  ticks_before=$(cpu_ticks)
  blinks "$1"
  ticks_after=$(cpu_ticks)
  ns_after=$(date +%s%N)
  # per mille of one core: ticks * 1e9 / hz over nanoseconds, times 1000
  share=$(((ticks_after - ticks_before) * 1000000000 / hz * 1000 / (ns_after - ns_before)))
  if [ -n "${QUVENDA_SANITIZED:-}" ]; then
    # Under ASan and UBSan every paint of a megabyte's line costs many times
    # what it does in the program users run: no bound tells the two blinks
    # apart there.
    echo "caret_blink: $1: the idle program used $((share / 10)).$((share % 10)) % of a core (a sanitizer build: not judged)"
  elif [ "$share" -ge 20 ]; then
    fail "$1: the idle program used $((share / 10)).$((share % 10)) % of a core while the caret blinked"
  else
    echo "caret_blink: $1: the idle program used $((share / 10)).$((share % 10)) % of a core"
  fi
}

# settle: waits (up to about 90 s) until about a second and a half of the
# field shows at most the two pictures of a blinking caret; their ids go to
# $work/settled.
settle() {
  local i _
  for _ in $(seq 60); do
    for i in $(seq 6); do
      import -window root -crop 40x20+589+289 +repage "$work/settle-$i.png"
      sleep 0.23
    done
    "$python" "$pixels" digest "$work"/settle-{1..6}.png | sort -u >"$work/settled"
    [ "$(wc -l <"$work/settled")" -le 2 ] && return 0
  done
  return 0  # the blinks then say what the field does
}

"$program" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^Quvenda1\.01$' | head -n 1) ||
  { fail "no window titled Quvenda1.01 appeared"; exit 1; }
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool type --delay 30 12345
xdotool key Left Left
sleep 0.3
blinks "five typed digits, caret inside"

# A megabyte of digits from the clipboard, pasted over them.
head -c 1048576 /dev/zero | tr '\0' '7' | xclip -selection clipboard -i 2>/dev/null
# A loaded machine, or a sanitizer build, can take seconds over a megabyte:
# the blinks are looked at once the field shows the paste (a picture that the
# selected five digits never showed) and has settled again.
xdotool key ctrl+a
settle
cp "$work/settled" "$work/before-paste"
xdotool key ctrl+v
for _ in $(seq 240); do
  import -window root -crop 40x20+589+289 +repage "$work/now.png"
  grep -qxF "$("$python" "$pixels" digest "$work/now.png")" "$work/before-paste" || break
  sleep 0.25
done
settle
idle_blinks "a megabyte pasted"
xdotool key Home
sleep 1
idle_blinks "a megabyte pasted, caret at its start"

xdotool key Escape
timeout 20 tail --pid="$pid" -f /dev/null || fail "Esc did not end the program"
pid=
exit $status
