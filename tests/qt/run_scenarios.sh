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

# shellcheck source=../x11.sh
. "$root/tests/x11.sh"
work=$(mktemp -d)
xvfb_pid=
trap 'stop_display; rm -rf "$work"' EXIT
start_display "$work" run_scenarios || exit 1
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
"$runner" "${trace[@]}" "${files[@]}"
