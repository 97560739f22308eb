#!/usr/bin/env bash
# Idle CPU of the real window and of a bare QLineEdit with 5 characters, 1 MB and 10 MB of
# pasted text in the focused field, on one Xvfb of its own (no window manager).
#
#   bench/qt/idle.sh [IDLE_SECONDS] [REPEATS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${QUVENDA_BENCH_DIR:-$root/build/linux/bench/qt}/bench_qt_idle
seconds=${1:-10}
repeats=${2:-3}
work=$(mktemp -d)
Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp -noreset >"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
for length in 5 1048576 10485760; do
  for program in plain quvenda; do
    for _ in $(seq "$repeats"); do
      "$bench" "$program" "$length" "$seconds" 2>/dev/null
    done
  done
done
