# Sourced by the scripts that run Windows test programs under wine: the test
# prefix's settings, and an Xvfb display of the script's own (wine creates no
# window without a display).

# wine_test_prefix ROOT: the prefix under ROOT/build unless WINEPREFIX names
# another, made on first use with the fonts that show the Chinese captions.
# With QUVENDA_WINE_LANE set (ctest sets it to the test's name), the test
# gets a prefix of its own, a copy of that one beside it (its name and
# "-LANE"): each prefix has a wineserver of its own, so tests run side by
# side, and none waits for, or ends, the programs of another. Copies sit
# beside the prefix they come from, so that another wine with a prefix of
# its own (a Debian root's) never touches this wine's copies.
wine_test_prefix() {
  export WINEPREFIX=${WINEPREFIX:-$1/build/wineprefix}
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
  export WINEARCH=win64
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
      "$1/scripts/wine-fonts" >/dev/null 2>&1 || true
    fi
  ) 9>"$WINEPREFIX.lock"
  if [ -n "${QUVENDA_WINE_LANE:-}" ]; then
    copy_prefix "$WINEPREFIX-$QUVENDA_WINE_LANE"
  fi
}

# copy_prefix DIR: WINEPREFIX becomes DIR, a copy of the prefix it names,
# made again when that one has been made anew. The registry files are
# copies; the rest, which wine only reads, is linked. (Every run rewrites a
# prefix's registry, so its age says nothing.) The update stamp goes too:
# without it wine takes the copy for an older prefix and spends some six
# seconds of a core bringing it up to date before the first program runs.
copy_prefix() {
  local base=$WINEPREFIX prefix=$1 origin
  origin=$(stat -c %i-%Y "$base/drive_c")
  if [ ! -f "$prefix/system.reg" ] || [ "$(cat "$prefix/made-from" 2>/dev/null)" != "$origin" ]; then
    rm -rf "$prefix"
    mkdir -p "$prefix"
    cp -al "$base/drive_c" "$prefix/drive_c"
    cp -a "$base/dosdevices" "$base"/*.reg "$base/.update-timestamp" "$prefix/"
    echo "$origin" >"$prefix/made-from"
  fi
  export WINEPREFIX=$prefix
}

# start_display and stop_display: an Xvfb of the script's own.
# shellcheck source=../x11.sh
. "$(dirname "${BASH_SOURCE[0]}")/../x11.sh"

# wine_session NAME [WIDTHxHEIGHT]: a work folder ($work) and a display of
# the script's own (1366 x 768 unless told);
# when the script exits, whatever it runs under wine is waited for (and ended
# after 15 seconds, or wine_wait seconds), then the display stops and the
# folder goes. A script with more of its own to stop first defines
# stop_own_helpers.
wine_session() {
  work=$(mktemp -d)
  xvfb_pid=
  trap end_wine_session EXIT
  start_display "$work" "$1" "${2:-}"
}

end_wine_session() {
  if declare -F stop_own_helpers >/dev/null; then stop_own_helpers; fi
  timeout "${wine_wait:-15}" wineserver -w >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1 || true
  stop_display
  rm -rf "$work"
}

# A host path as wine's Z: drive spells it.
dos() { printf 'Z:%s' "${1//\//\\}"; }

# Serves a client's screenshot requests in DIR: "width height left top
# [name]" in DIR/shot.request gets DIR/shot.png and DIR/shot.bmp (what the
# client reads), then DIR/shot.done. With KEEP, a named shot is also kept as
# KEEP-name.png. Runs until it is ended.
serve_shots() {
  local dir=$1 keep=${2:-} w h x y name
  while :; do
    if [ -f "$dir/shot.request" ]; then
      name=
      read -r w h x y name <"$dir/shot.request"
      rm -f "$dir/shot.request"
      import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage \
        "$dir/shot.png" 2>/dev/null
      convert "$dir/shot.png" -alpha off -type TrueColor BMP3:"$dir/shot.bmp"
      if [ -n "$keep" ] && [[ "$name" =~ ^[a-z0-9-]+$ ]]; then
        cp "$dir/shot.png" "$keep-$name.png"
      fi
      touch "$dir/shot.done"
    fi
    sleep 0.05
  done
}

# client_result NAME LOG STATUS OUT: the verdict of a test client that writes
# its checks to LOG and ends it with "RESULT passed failed". explorer returns
# before the client has finished, so the line is waited for (170 s at most);
# then the log is shown, and wine's status and output (OUT) when the client
# never finished. Succeeds when every check passed and there was one.
client_result() {
  local name=$1 log=$2 status=$3 out=$4 passed failed
  for _ in $(seq 1700); do
    grep -q '^RESULT ' "$log" 2>/dev/null && break
    sleep 0.1
  done
  if [ -f "$log" ]; then cat "$log"; fi
  if ! grep -q '^RESULT ' "$log" 2>/dev/null; then
    echo "$name: the client did not finish (wine status $status)" >&2
    cat "$out" >&2
    return 1
  fi
  read -r _ passed failed < <(grep '^RESULT ' "$log" | tr -d '\r')
  echo "$name: $passed checks passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
}
