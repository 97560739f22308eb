#!/usr/bin/env bash
# Runs dpi_client.exe against quvenda.exe under wine with the screen set to
# one DPI, in a prefix of its own for that DPI (a copy of the test prefix
# under build/), so that no other test ever sees the setting.
#
#   run_dpi.sh CLIENT.exe PROGRAM.exe DPI [SCREENSHOT.png]
#
# Wine 8 treats every process as per-monitor aware unless DpiScalingVer is
# set; with it set, the program's manifest decides, as on Windows. LogPixels
# goes where Windows keeps it, for the user and for the machine's fonts, and
# the prefix's wineserver is restarted to read it. The client's log is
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
wine_test_prefix "$root"
base=$WINEPREFIX
prefix="$root/build/wineprefix-dpi$dpi"
# Made again whenever the test prefix is newer. The registry files are
# copies; the rest, which wine only reads, is linked.
if [ ! -f "$prefix/system.reg" ] || [ "$base/system.reg" -nt "$prefix/system.reg" ]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  cp -al "$base/drive_c" "$prefix/drive_c"
  cp -a "$base/dosdevices" "$base"/*.reg "$prefix/"
fi
export WINEPREFIX=$prefix
hex=$(printf '%08x' "$dpi")
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v DpiScalingVer /t REG_DWORD /d 0x00001000 /f &&
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f &&
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$dpi" /f
}
if ! grep -qi "\"LogPixels\"=dword:$hex" "$prefix/user.reg" 2>/dev/null; then
  set_dpi >/dev/null 2>&1 || { echo "run_dpi: could not set $dpi DPI" >&2; exit 1; }
fi
# Whatever the server had read before, it reads the setting now.
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1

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
