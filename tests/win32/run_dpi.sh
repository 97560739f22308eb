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

# Serves the client's screenshot request: "width height left top".
serve_shots() {
  while :; do
    if [ -f "$work/shot.request" ]; then
      read -r w h x y <"$work/shot.request"
      rm -f "$work/shot.request"
      import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage \
        "$work/shot.png" 2>/dev/null
      convert "$work/shot.png" -alpha off -type TrueColor BMP3:"$work/shot.bmp"
      touch "$work/shot.done"
    fi
    sleep 0.05
  done
}
serve_shots &
shots_pid=$!

dos() { printf 'Z:%s' "${1//\//\\}"; }
timeout 170 wine explorer "/desktop=dpi$dpi,1366x768" "$client" "$(dos "$program")" \
  "$(dos "$work/client.log")" "$(dos "$work")" "$dpi" >"$work/wine.out" 2>&1
status=$?
for _ in $(seq 1700); do
  grep -q '^RESULT ' "$work/client.log" 2>/dev/null && break
  sleep 0.1
done

if [ -f "$work/client.log" ]; then cat "$work/client.log"; fi
if ! grep -q '^RESULT ' "$work/client.log" 2>/dev/null; then
  echo "run_dpi: the client did not finish (wine status $status)" >&2
  cat "$work/wine.out" >&2
  exit 1
fi
if [ -n "$screenshot" ] && [ -f "$work/shot.png" ]; then cp "$work/shot.png" "$screenshot"; fi
read -r _ passed failed < <(grep '^RESULT ' "$work/client.log" | tr -d '\r')
echo "run_dpi: $dpi DPI, $passed checks passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
