#!/usr/bin/env bash
# The real program on Xvfb, ended by a signal as a session manager ends it at
# log-off: SIGTERM, SIGINT and SIGHUP each close the window the normal way and
# the process exits with 0. A signal that was ignored when the program started
# (as nohup leaves SIGHUP) stays ignored. In the asan preset a leak report
# would end the program with a non-zero status, so the normal way out is
# proven to release everything too.
#
#   signals.sh PATH/TO/quvenda
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "signals: $tool is missing" >&2; exit 77; }
  done
  exec xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" "$0" --inside "$@"
fi
shift
program=$1
status=0

fail() {
  echo "signals: $*" >&2
  status=1
}

# start [ENV-OPTIONS...]: starts the program with the signals' default actions
# (a script's background job would otherwise start with SIGINT ignored) and
# waits for its window; sets pid and window.
start() {
  env --default-signal=TERM,INT,HUP "$@" "$program" &
  pid=$!
  window=$(timeout 20 xdotool search --sync --pid "$pid" --name '^Quvenda1\.01$' | head -n 1) ||
    window=
  [ -n "$window" ]
}

# ends_with_zero WHAT: the program ends within a generous time with status 0
# and its window is gone.
ends_with_zero() {
  local rc=0
  if ! timeout 20 tail --pid="$pid" -f /dev/null; then
    fail "$1: the program is still running"
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "$1: exit status $rc, not 0"
  if xdotool search --name '^Quvenda1\.01$' >/dev/null 2>&1; then
    fail "$1: a window titled Quvenda1.01 is still there"
  fi
  [ "$rc" -ne 0 ] || echo "signals: $1: ok"
}

for signal in TERM INT HUP; do
  if ! start; then
    fail "SIG$signal: no window appeared"
    kill -KILL "$pid" 2>/dev/null || true
    continue
  fi
  kill -"$signal" "$pid"
  ends_with_zero "SIG$signal"
done

# Ignored at start-up: it changes nothing; SIGTERM still ends the program.
if start --ignore-signal=HUP; then
  kill -HUP "$pid"
  sleep 1
  if kill -0 "$pid" 2>/dev/null; then
    echo "signals: SIGHUP ignored from the start: ok, the program runs on"
    kill -TERM "$pid"
    ends_with_zero "SIGTERM after an ignored SIGHUP"
  else
    wait "$pid" || true
    fail "SIGHUP ignored from the start ended the program"
  fi
else
  fail "no window appeared with SIGHUP ignored"
  kill -KILL "$pid" 2>/dev/null || true
fi
exit $status
