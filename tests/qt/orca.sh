#!/usr/bin/env bash
# The program with a real screen reader: Debian's Orca, started here on an X
# server (Xvfb) and an accessibility bus of the test's own, speaking through
# speech-dispatcher's dummy output. What Orca says is read from the
# "SPEECH OUTPUT" lines of its debug file. The operator
# does a whole job by keyboard (xdotool), Tabs round the fields, and moves
# through every field by word, to either end and with Shift held; Orca must
# have said the captions, the whole values and the result, and the program
# must still end on Esc with exit code 0.
#
#   orca.sh PATH/TO/quvenda [TRANSCRIPT]
#
# With a transcript path it keeps what Orca said there.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --inside ]; then
  for tool in dbus-run-session Xvfb xdotool xprop orca /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "orca: $tool is missing" >&2; exit 77; }
  done
  exec dbus-run-session -- "$0" --inside "$@"
fi
shift
program=$1
keep=${2:-}
# shellcheck source=a11y_session.sh
. "$here/a11y_session.sh"
work=$(mktemp -d)
orca_pid=
cleanup() {
  [ -z "$orca_pid" ] || kill "$orca_pid" 2>/dev/null || true
  stop_a11y_session
  [ -z "${QUVENDA_KEEP:-}" ] || cp -r "$work" "$QUVENDA_KEEP"
  rm -rf "$work"
}
trap cleanup EXIT
# What Orca said, one utterance a line: from "SPEECH OUTPUT: 'text'" and the
# voice after it, if any.
transcript() {
  sed -n "s/.*SPEECH OUTPUT: '\\(.*\\)' *{.*\$/\\1/p; t; s/.*SPEECH OUTPUT: '\\(.*\\)'\$/\\1/p" \
    "$work/orca.log" >"$work/spoken" 2>/dev/null || true
  [ -z "$keep" ] || cp "$work/spoken" "$keep"
}
fail() {
  echo "orca: $*" >&2
  transcript
  [ ! -s "$work/spoken" ] || { echo "--- what Orca said:" >&2; cat "$work/spoken" >&2; }
  exit 1
}

# Orca's settings, speech-dispatcher's and the bus's sockets in folders of the
# test's own: a fresh user with Orca's defaults, no setup dialog.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No sound card here: speech-dispatcher's dummy module takes the speech.
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
CONF

start_a11y_session "$work" orca "$program" --screen-reader=1 || fail "the session did not start"

/usr/bin/python3 "$here/orca_run.py" "$work/orca.log" >"$work/orca.out" 2>&1 &
orca_pid=$!
heard() {  # heard TEXT: Orca has said TEXT (the debug file is written line by line)
  grep -qF -- "SPEECH OUTPUT: '$1" "$work/orca.log" 2>/dev/null
}
for _ in $(seq 600); do
  heard "Screen reader on" && break
  sleep 0.1
done
heard "Screen reader on" || fail "Orca did not start (its output: $(tail -n 5 "$work/orca.out"))"
sleep 1

step() {  # step KEYS...: keys with time for Orca to speak
  xdotool key --delay 150 "$@"
  sleep 1
}
typed() {
  xdotool type --delay 120 "$1"
  sleep 1
}

await() {  # await TEXT [TIMES]: up to 30 s for Orca to have said TEXT (TIMES
  # times in all), so that a loaded machine does not run the keys ahead of
  # the speech; the checks below judge.
  for _ in $(seq 300); do
    [ "$(grep -cF -- "SPEECH OUTPUT: '$1" "$work/orca.log" 2>/dev/null)" -ge "${2:-1}" ] && return 0
    sleep 0.1
  done
  return 0
}

xdotool windowfocus --sync "$window"
await "充值金额 text"
# A whole job: 100 Enter 20 Enter 0.6 Enter Enter.
typed 100
step Return
await "赠送金额 text"
typed 20
step Return
await "费率 text"
typed 0.6
step Return
await "计算 "
step Return
await "核算结果 0.5"
# The same calculation again, from 计算: the same result, said again.
step Return
await "核算结果 0.5" 2
# Round the fields with Tab: 编辑框4, 清除按钮, 编辑框1, 编辑框2, 编辑框3.
step Tab
await "核算结果 text"
step Tab
await "清除数据 "
step Tab
await "充值金额 text" 2
step Tab
await "赠送金额 text" 2
step Tab
await "费率 text" 2
# In every field, by word both ways, to either end and selecting: the
# program keeps answering. (编辑框3 has the focus; Shift+Tab goes back.)
for field in 3 2 1; do
  step ctrl+Left ctrl+Right End ctrl+Left Home ctrl+Right shift+Left shift+Right shift+Home \
    shift+End Left Right
  [ "$field" = 1 ] || step shift+Tab
done
step shift+Tab shift+Tab  # 清除按钮, 编辑框4
step ctrl+Left ctrl+Right End ctrl+Left Home ctrl+Right shift+Left shift+End

kill -0 "$pid" 2>/dev/null || fail "the program ended while Orca read it"
xdotool windowfocus --sync "$window"
xdotool key Escape
status=0
timeout 30 tail --pid="$pid" -f /dev/null || fail "Esc did not end the program: it no longer answers"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0"

kill "$orca_pid" 2>/dev/null || fail "Orca ended before the job did (its output: $(tail -n 5 "$work/orca.out"))"
timeout 60 tail --pid="$orca_pid" -f /dev/null || kill -9 "$orca_pid"
orca_pid=
transcript
[ -s "$work/spoken" ] || fail "Orca said nothing (its output: $(tail -n 5 "$work/orca.out"))"

said() {  # said PATTERN WHY: some utterance is PATTERN (an extended regular expression)
  grep -qxE -- "$1" "$work/spoken" || fail "Orca never said \"$1\" ($2)"
}
never_said() {
  ! grep -qxE -- "$1" "$work/spoken" || fail "Orca said \"$1\" ($2)"
}
# Arriving in each field: its caption, then its whole value.
said "充值金额 text\\.?" "the caption of 编辑框1"
said "赠送金额 text\\.?" "the caption of 编辑框2"
said "费率 text\\.?" "the caption of 编辑框3"
said "核算结果 text\\.?" "the caption of 编辑框4"
said "100\\.?" "the whole value of 编辑框1"
said "20\\.?" "the whole value of 编辑框2"
said "0\\.6\\.?" "the whole value of 编辑框3"
# A field read on arrival ends in a full stop; a value without its last
# character reads so ("10.", "2.", "0."), while a selection's echo ("10") has none.
never_said "10\\." "100 without its last character"
never_said "2\\." "20 without its last character"
never_said "0\\." "0.6 or 0.5 without its last character"
# The result, said once after each Enter on 计算 while the focus stays there,
# and not before: what Orca said between one Enter and the next, up to the
# first Tab. Enter number 3 moved to 计算; 4 and 5 calculated.
after_enter() {  # after_enter N: the utterances after Enter number N
  awk -v n="$1" '/^tab/ {exit} /^return/ {enters++; next} enters == n' "$work/spoken"
}
for n in 3 4 5; do
  times=$(after_enter "$n" | grep -c '0\.5' || true)
  want=1
  [ "$n" -gt 3 ] || want=0
  [ "$times" -eq "$want" ] ||
    fail "after Enter number $n the result 0.5 was said $times times, not $want (said then: $(after_enter "$n" | tr '\n' '|'))"
done
said "核算结果 0\\.5\\.?" "the result, caption first"
echo "orca: ok ($(wc -l <"$work/spoken") utterances)"
