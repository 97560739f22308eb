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

wine_session with_display || exit 1
wine "$@"
