#!/usr/bin/env bash
# The program itself where no window can be shown: with no display named, with
# an X display named that is not there, and with a Wayland display named that
# is not there. Each time it must end by itself with exit code -1 (status 255)
# and say so in exactly one line on standard error: no abort, no core file,
# no advice about reinstalling.
#
#   no_display.sh PATH/TO/quvenda
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
ulimit -c 0  # an abort must not leave a core file behind
status=0

# what | environment for the program
cases=(
  "no display named|-u DISPLAY -u WAYLAND_DISPLAY"
  "X display not there|-u WAYLAND_DISPLAY DISPLAY=:65001"
  "Wayland display not there|-u DISPLAY WAYLAND_DISPLAY=quvenda-none XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=$work/runtime"
  "neither display there|DISPLAY=:65001 WAYLAND_DISPLAY=quvenda-none XDG_RUNTIME_DIR=$work/runtime"
)
for row in "${cases[@]}"; do
  what=${row%%|*}
  read -ra settings <<<"${row#*|}"
  # Qt's own platform choice, as on an ordinary desktop.
  timeout 30 env -u QT_QPA_PLATFORM "${settings[@]}" "$program" >"$work/out" 2>"$work/err"
  rc=$?
  lines=$(wc -l <"$work/err")
  if [ "$rc" -ne 255 ] || [ "$lines" -ne 1 ] || ! grep -q '^quvenda: .*display' "$work/err"; then
    echo "no_display: $what: exit status $rc, $lines lines on standard error:" >&2
    cat "$work/err" >&2
    status=1
  else
    echo "no_display: $what: ok: $(cat "$work/err")"
  fi
done
exit $status
