#!/usr/bin/env bash
# Runs one Windows test program under wine, on a prefix and so a wineserver
# of its own (named by QUVENDA_WINE_LANE, which ctest sets to the test's
# name). With ctest -j, programs that shared one wineserver failed now and
# then before their first line, with "wine client error:0: recvmsg:
# Connection reset by peer", as one started while another exited; the
# program under test never ran.
#
#   wine_run.sh PROGRAM.exe [ARGS...]
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_display.sh
. "$here/wine_display.sh"
wine_test_prefix "$(cd "$here/../.." && pwd)"
exec wine "$@"
