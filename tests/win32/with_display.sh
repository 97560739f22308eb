#!/usr/bin/env bash
# Runs a Windows test program under wine on an Xvfb display of its own: wine
# needs a display to create windows at all.
#
#   with_display.sh PROGRAM.exe [ARGS...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=wine_display.sh
. "$here/wine_display.sh"
wine_test_prefix "$root"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_display "$work" with_display || exit 1
wine "$@"
status=$?
timeout 15 wineserver -w >/dev/null 2>&1 || true
exit $status
