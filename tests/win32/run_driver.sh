#!/usr/bin/env bash
# Runs the test driver against quvenda.exe under wine, inside a virtual
# desktop of 1366 x 768 on an Xvfb display of its own.
#
#   run_driver.sh DRIVER.exe PROGRAM.exe FAILING_PROGRAM.exe
#                 [--shot SCREENSHOT.png] [--trace LOG] [SCENARIO_FILE...]
#
# FAILING_PROGRAM is a build of the program whose start-up fails. The
# scenario files are those of tests/scenarios unless named.
#
# The driver writes its checks to a log, printed here; the exit status is the
# driver's verdict. Screenshots are taken here, from the X server, when the
# driver asks for one (it then checks colours and alignment by pixel); with
# --shot the window with a result shown is kept as a PNG. With --trace the
# driver runs only the scenario files and writes the fields and the focus
# after every step into LOG (for scripts/differential).
set -uo pipefail

driver=$(realpath "$1")
program=$(realpath "$2")
failing=$(realpath "$3")
shift 3
screenshot=
trace=
while [ $# -gt 0 ]; do
  case $1 in
    --shot) screenshot=$2; shift 2 ;;
    --trace) trace=$2; shift 2 ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$root"/tests/scenarios/*.scn)

# shellcheck source=wine_display.sh
. "$here/wine_display.sh"
wine_test_prefix "$root"

shots_pid=
stop_own_helpers() {
  if [ -n "$shots_pid" ]; then kill "$shots_pid" 2>/dev/null; wait "$shots_pid" 2>/dev/null; fi
}
wine_session run_driver || exit 1
# NumLock on in X too: the scenarios want it on, and wine takes the lock
# keys' state from X now and then (when a window is activated again); Xvfb
# starts with it off.
if ! xset q 2>/dev/null | grep -q "Num Lock: *on"; then xdotool key Num_Lock; fi

args=("$(dos "$program")" "$(dos "$work/driver.log")" "$(dos "$work")" "$(dos "$failing")")
[ -z "$trace" ] || args+=(--trace)
for file in "${files[@]}"; do args+=("$(dos "$(realpath "$file")")"); done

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

limit=${QUVENDA_DRIVER_TIMEOUT:-800}
for attempt in 1 2 3; do
  timeout "$limit" wine explorer /desktop=quvtest,1366x768 "$driver" "${args[@]}" >"$work/wine.out" 2>&1
  status=$?
  # Now and then (once in some hundred starts) wine's explorer fails to start
  # the program at all: nothing ran and nothing was read, so it is started
  # again rather than waited for.
  [ ! -e "$work/driver.log" ] && grep -q 'ShellExecuteEx failed' "$work/wine.out" || break
  echo "run_driver: wine did not start the driver (attempt $attempt): $(tr '\n' ' ' <"$work/wine.out")" >&2
  timeout 15 wineserver -w >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1
done
# explorer returns before the driver has finished: wait for its log.
for _ in $(seq $((limit * 10))); do
  grep -q '^RESULT ' "$work/driver.log" 2>/dev/null && break
  sleep 0.1
done

if [ -n "$trace" ]; then
  cp "$work/driver.log" "$trace" 2>/dev/null
  grep -a '^FAIL' "$work/driver.log" 2>/dev/null
elif [ -f "$work/driver.log" ]; then
  cat "$work/driver.log"
fi
if ! grep -q '^RESULT ' "$work/driver.log" 2>/dev/null; then
  echo "run_driver: the driver did not finish (wine status $status)" >&2
  cat "$work/wine.out" >&2
  exit 1
fi
if [ -n "$screenshot" ] && [ -f "$work/shot.png" ]; then
  cp "$work/shot.png" "$screenshot"
fi
[ -z "$trace" ] || exit 0
read -r _ passed failed < <(grep '^RESULT ' "$work/driver.log" | tr -d '\r')
echo "run_driver: $(grep -a '^SCENARIOS ' "$work/driver.log" | tr -dc 0-9) scenarios, $passed checks passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
