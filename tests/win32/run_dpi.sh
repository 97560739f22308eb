#!/usr/bin/env bash
# Runs dpi_client.exe against quvenda.exe under wine with the screen set to
# one DPI, in a prefix of its own for that DPI (dpi_prefix.sh).
#
#   run_dpi.sh CLIENT.exe PROGRAM.exe DPI [SCREENSHOT.png]
#
# The client's log is
# printed here; the exit status is its verdict. With SCREENSHOT the window as
# the client captured it is kept, to be looked at.
set -uo pipefail

client=$(realpath "$1")
program=$(realpath "$2")
dpi=$3
screenshot=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# shellcheck source=wine_display.sh
. "$here/wine_display.sh"
# shellcheck source=dpi_prefix.sh
. "$here/dpi_prefix.sh"
dpi_prefix "$root" "$dpi" || exit 1

shots_pid=
stop_own_helpers() {
  if [ -n "$shots_pid" ]; then kill "$shots_pid" 2>/dev/null; wait "$shots_pid" 2>/dev/null; fi
}
wine_session run_dpi || exit 1

serve_shots "$work" &
shots_pid=$!

timeout 170 wine explorer "/desktop=dpi$dpi,1366x768" "$client" "$(dos "$program")" \
  "$(dos "$work/client.log")" "$(dos "$work")" "$dpi" >"$work/wine.out" 2>&1
status=$?
client_result "run_dpi: $dpi DPI" "$work/client.log" "$status" "$work/wine.out"
verdict=$?
if [ -n "$screenshot" ] && [ -f "$work/shot.png" ]; then cp "$work/shot.png" "$screenshot"; fi
exit "$verdict"
