#!/usr/bin/env bash
# Runs the scenario runner on an Xvfb display of its own (1366 x 768, no
# window manager), on the xcb platform.
#
#   run_scenarios.sh RUNNER [--trace] [SCENARIO_FILE...]
#
# The files are those of tests/scenarios unless named.
set -uo pipefail
runner=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
trace=()
if [ "${1:-}" = --trace ]; then trace=(--trace); shift; fi
files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$root"/tests/scenarios/*.scn)
command -v Xvfb >/dev/null || { echo "run_scenarios: Xvfb is missing" >&2; exit 77; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp -noreset >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "run_scenarios: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
"$runner" "${trace[@]}" "${files[@]}"
