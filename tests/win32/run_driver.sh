#!/usr/bin/env bash
# Runs the test driver against quvenda.exe under wine, inside a virtual
# desktop of 1366 x 768 on an Xvfb display of its own.
#
#   run_driver.sh DRIVER.exe PROGRAM.exe FAILING_PROGRAM.exe [SCREENSHOT.png]
#
# FAILING_PROGRAM is a build of the program whose start-up fails.
#
# The driver writes its checks to a log, printed here; the exit status is the
# driver's verdict. Screenshots are taken here, from the X server, when the
# driver asks for one (it then checks colours and alignment by pixel); with
# SCREENSHOT the window after a full pass, result shown, is kept as a PNG.
set -uo pipefail

driver=$(realpath "$1")
program=$(realpath "$2")
failing=$(realpath "$3")
screenshot=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# shellcheck source=wine_display.sh
. "$here/wine_display.sh"
wine_test_prefix "$root"

work=$(mktemp -d)
xvfb_pid=
shots_pid=
cleanup() {
  if [ -n "$shots_pid" ]; then kill "$shots_pid" 2>/dev/null; wait "$shots_pid" 2>/dev/null; fi
  # The virtual desktop ends by itself once its programs are gone; only what
  # this run started is left to stop if it does not.
  timeout 15 wineserver -w >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_display "$work" run_driver || exit 1

dos() { printf 'Z:%s' "${1//\//\\}"; }
args=("$(dos "$program")" "$(dos "$work/driver.log")" "$(dos "$work")" "$(dos "$failing")")

# Serves the driver's screenshot requests: "width height left top".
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

timeout 170 wine explorer /desktop=quvtest,1366x768 "$driver" "${args[@]}" >"$work/wine.out" 2>&1
status=$?
# explorer returns before the driver has finished: wait for its log.
for _ in $(seq 1700); do
  grep -q '^RESULT ' "$work/driver.log" 2>/dev/null && break
  sleep 0.1
done

if [ -f "$work/driver.log" ]; then cat "$work/driver.log"; fi
if ! grep -q '^RESULT ' "$work/driver.log" 2>/dev/null; then
  echo "run_driver: the driver did not finish (wine status $status)" >&2
  cat "$work/wine.out" >&2
  exit 1
fi
if [ -n "$screenshot" ] && [ -f "$work/shot.png" ]; then
  cp "$work/shot.png" "$screenshot"
fi
read -r _ passed failed < <(grep '^RESULT ' "$work/driver.log" | tr -d '\r')
echo "run_driver: $passed checks passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
