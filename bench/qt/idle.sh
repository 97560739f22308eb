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
# shellcheck source=../../tests/x11.sh
. "$root/tests/x11.sh"
work=$(mktemp -d)
xvfb_pid=
trap 'stop_display; rm -rf "$work"' EXIT
start_display "$work" idle
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
for length in 5 1048576 10485760; do
  for program in plain quvenda; do
    for _ in $(seq "$repeats"); do
      "$bench" "$program" "$length" "$seconds" 2>/dev/null
    done
  done
done
