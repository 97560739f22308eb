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

# Serves the client's screenshot requests: "width height left top [name]".
serve_shots() {
  local w h x y name
  while :; do
    if [ -f "$work/shot.request" ]; then
      read -r w h x y name <"$work/shot.request"
      rm -f "$work/shot.request"
      import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage \
        "$work/shot.png" 2>/dev/null
      convert "$work/shot.png" -alpha off -type TrueColor BMP3:"$work/shot.bmp"
      if [ -n "$shots" ] && [[ "$name" =~ ^[a-z0-9-]+$ ]]; then
        cp "$work/shot.png" "$shots-$name.png"
      fi
      touch "$work/shot.done"
    fi
    sleep 0.05
  done
}
serve_shots &
shots_pid=$!

dos() { printf 'Z:%s' "${1//\//\\}"; }
timeout 170 wine explorer /desktop=high_contrast,1366x768 "$client" "$(dos "$program")" \
  "$(dos "$work/client.log")" "$(dos "$work")" >"$work/wine.out" 2>&1
status=$?
for _ in $(seq 1700); do
  grep -q '^RESULT ' "$work/client.log" 2>/dev/null && break
  sleep 0.1
done

if [ -f "$work/client.log" ]; then cat "$work/client.log"; fi
if ! grep -q '^RESULT ' "$work/client.log" 2>/dev/null; then
  echo "run_high_contrast: the client did not finish (wine status $status)" >&2
  cat "$work/wine.out" >&2
  exit 1
fi
read -r _ passed failed < <(grep '^RESULT ' "$work/client.log" | tr -d '\r')
echo "run_high_contrast: $passed checks passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
