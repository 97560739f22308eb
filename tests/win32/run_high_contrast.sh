#!/usr/bin/env bash
# Runs high_contrast_client.exe against quvenda.exe under wine, in a prefix
# of its own without a visual style, and serves the client's screenshots.
#
#   run_high_contrast.sh CLIENT.exe PROGRAM.exe [SHOTS_PREFIX]
#
# Windows turns visual styles off while high contrast is on, and then draws
# push buttons in the system's button colours; wine has no high-contrast
# mode and keeps its theme, so the test's prefix has none (ThemeActive 0).
# With SHOTS_PREFIX each screenshot the client names is kept as
# SHOTS_PREFIX-NAME.png. The client's log is printed here; the exit status is
# its verdict.
set -uo pipefail

client=$(realpath "$1")
program=$(realpath "$2")
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# shellcheck source=wine_display.sh
. "$here/wine_display.sh"
QUVENDA_WINE_LANE= wine_test_prefix "$root"
copy_prefix "$WINEPREFIX-classic"
theme='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
if ! grep -q '^"ThemeActive"="0"' "$WINEPREFIX/user.reg"; then
  wine reg add "$theme" /v ThemeActive /t REG_SZ /d 0 /f >/dev/null 2>&1 ||
    { echo "could not turn the visual style off in $WINEPREFIX" >&2; exit 1; }
  wineserver -w
fi

shots_pid=
stop_own_helpers() {
  if [ -n "$shots_pid" ]; then kill "$shots_pid" 2>/dev/null; wait "$shots_pid" 2>/dev/null; fi
}
wine_session run_high_contrast || exit 1

serve_shots "$work" "$shots" &
shots_pid=$!

timeout 170 wine explorer /desktop=high_contrast,1366x768 "$client" "$(dos "$program")" \
  "$(dos "$work/client.log")" "$(dos "$work")" >"$work/wine.out" 2>&1
status=$?
client_result run_high_contrast "$work/client.log" "$status" "$work/wine.out"
