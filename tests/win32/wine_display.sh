# Sourced by the scripts that run Windows test programs under wine: the test
# prefix's settings, and an Xvfb display of the script's own (wine creates no
# window without a display).

# wine_test_prefix ROOT: the prefix under ROOT/build unless WINEPREFIX names
# another, made on first use with the fonts that show the Chinese captions.
wine_test_prefix() {
  export WINEPREFIX=${WINEPREFIX:-$1/build/wineprefix}
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
  export WINEARCH=win64
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    "$1/scripts/wine-fonts" >/dev/null 2>&1 || true
  fi
}

# start_display WORK NAME: starts Xvfb at 1366 x 768, sets xvfb_pid and
# exports DISPLAY; -noreset keeps the server from resetting between clients.
# Says so under NAME and fails when the server does not come up.
start_display() {
  Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp -noreset >"$1/display" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$1/display" ] && break
    sleep 0.05
  done
  if [ ! -s "$1/display" ]; then
    echo "$2: Xvfb did not start" >&2
    cat "$1/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$1/display")"
}
