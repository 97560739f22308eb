#!/usr/bin/env bash
# The program itself where no window can be shown: with no display named, with
# an X display named that is not there, with a Wayland display named that is
# not there, and with a display there but a platform plugin that is not. Each
# time it must end by itself with exit code -1 (status 255) and say so in
# exactly one line on standard error that names the cause: no abort, no core
# file, no advice about reinstalling.
#
#   no_display.sh PATH/TO/quvenda
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
ulimit -c 0  # an abort must not leave a core file behind
status=0

# what | the line must match | environment for the program (Qt's own
# platform choice, as on an ordinary desktop, unless it says otherwise)
cases=(
  "no display named|no display.*neither DISPLAY nor WAYLAND_DISPLAY is set|-u DISPLAY -u WAYLAND_DISPLAY"
  "X display not there|cannot open the display :65001|-u WAYLAND_DISPLAY DISPLAY=:65001"
  "Wayland display not there|cannot open the display quvenda-none|-u DISPLAY WAYLAND_DISPLAY=quvenda-none XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=$work/runtime"
  "neither display there|cannot open the display :65001 nor quvenda-none|DISPLAY=:65001 WAYLAND_DISPLAY=quvenda-none XDG_RUNTIME_DIR=$work/runtime"
  "a display, but no such platform plugin|window system cannot be started.*quvenda-none-such|DISPLAY=:65001 QT_QPA_PLATFORM=quvenda-none-such"
)
for row in "${cases[@]}"; do
  IFS='|' read -r what expected environment <<<"$row"
  read -ra settings <<<"$environment"
  timeout 30 env -u QT_QPA_PLATFORM "${settings[@]}" "$program" >"$work/out" 2>"$work/err"
  rc=$?
  lines=$(wc -l <"$work/err")
  if [ "$rc" -ne 255 ] || [ "$lines" -ne 1 ] || ! grep -q "^quvenda: .*$expected" "$work/err"; then
    echo "no_display: $what: exit status $rc, $lines lines on standard error:" >&2
    cat "$work/err" >&2
    status=1
  else
    echo "no_display: $what: ok: $(cat "$work/err")"
  fi
done
exit $status
