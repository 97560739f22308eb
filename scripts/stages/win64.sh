# The 64-bit Windows program (MinGW-w64) and its tests under wine, in a
# virtual desktop on Xvfb, in a wine prefix of the tests' own.
wine_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  "$root/scripts/wine-fonts" >/dev/null 2>&1 || true
}

step "win64: build" configure_build win64 &&
  step "win64: wine prefix" wine_prefix &&
  step "win64: tests under wine" ctest --preset win64 -j "$jobs"
