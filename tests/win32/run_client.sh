#!/usr/bin/env bash
# Runs a client program against quvenda.exe under wine, both inside one
# virtual desktop of 1366 x 768 (or the size given) on an Xvfb display of its
# own, of the same size.
#
#   run_client.sh CLIENT.exe PROGRAM.exe [WIDTHxHEIGHT]
#
# The client is started as "CLIENT PROGRAM LOG" (with a size given: "CLIENT
# PROGRAM LOG WIDTH HEIGHT"), writes its checks to LOG, printed here, and
# ends it with "RESULT <passed> <failed>"; the exit status is the client's
# verdict.
set -uo pipefail

client=$(realpath "$1")
program=$(realpath "$2")
size=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# shellcheck source=wine_display.sh
. "$here/wine_display.sh"
wine_test_prefix "$root"

# The X screen has the desktop's size too. Wine 10 gives a virtual desktop
# only a size from its list of display modes (the usual resolutions, such as
# 800 x 600, and the X screen's own); for any other size, 301 x 768 or
# 200 x 150, it makes the desktop as large as the X screen instead.
wine_session run_client "$size" || exit 1

name=$(basename "$client" .exe)
sized=()
[ -z "$size" ] || sized=("${size%x*}" "${size#*x}")
timeout 170 wine explorer "/desktop=$name,${size:-1366x768}" "$client" "$(dos "$program")" \
  "$(dos "$work/client.log")" "${sized[@]+"${sized[@]}"}" >"$work/wine.out" 2>&1
status=$?
client_result run_client "$work/client.log" "$status" "$work/wine.out"
