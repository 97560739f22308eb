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

# start_display and stop_display: an Xvfb of the script's own.
# shellcheck source=../x11.sh
. "$(dirname "${BASH_SOURCE[0]}")/../x11.sh"

# wine_session NAME: a work folder ($work) and a display of the script's own;
# when the script exits, whatever it runs under wine is waited for (and ended
# after 15 seconds, or wine_wait seconds), then the display stops and the
# folder goes. A script with more of its own to stop first defines
# stop_own_helpers.
wine_session() {
  work=$(mktemp -d)
  xvfb_pid=
  trap end_wine_session EXIT
  start_display "$work" "$1"
}

end_wine_session() {
  if declare -F stop_own_helpers >/dev/null; then stop_own_helpers; fi
  timeout "${wine_wait:-15}" wineserver -w >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1 || true
  stop_display
  rm -rf "$work"
}
