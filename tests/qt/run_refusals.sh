#!/usr/bin/env bash
# The README's run command, where it cannot show a window: with no display
# named, and with one named that cannot be reached, it says so in one line
# that shows how to run it under xvfb-run, and fails without building.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
status=0

check() {  # check WHAT EXPECTED-WORDS COMMAND...
  local what=$1 words=$2
  shift 2
  local out rc
  out=$("$@" 2>&1 >/dev/null)
  rc=$?
  if [ "$rc" -ne 1 ] || [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] ||
     [[ "$out" != *"$words"* ]] || [[ "$out" != *"xvfb-run -a scripts/run"* ]]; then
    echo "run_refusals: $what: exit $rc, said: $out" >&2
    status=1
  fi
}

check "no display" "no display to show the window on" \
  env -u DISPLAY -u WAYLAND_DISPLAY "$root/scripts/run"
check "unreachable display" "cannot reach the display :65000" \
  env -u WAYLAND_DISPLAY DISPLAY=:65000 "$root/scripts/run"
check "unreachable Wayland display" "cannot reach the Wayland display quvenda-none" \
  env -u DISPLAY WAYLAND_DISPLAY=quvenda-none XDG_RUNTIME_DIR=/nonexistent "$root/scripts/run"
exit $status
