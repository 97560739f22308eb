# Sourced by the scripts that run the program at a display scale: a prefix of
# its own per DPI, so that no other test ever sees the setting.

# dpi_prefix ROOT DPI: exports WINEPREFIX as the test prefix's name and
# "-dpiDPI" (ROOT/build/wineprefix-dpiDPI unless WINEPREFIX names another), a
# copy of the test prefix (made again when that has been made anew) set to DPI.
# Wine 8 treats every process as per-monitor aware unless DpiScalingVer is
# set; with it set, a program's manifest decides, as on Windows. LogPixels
# goes where Windows keeps it, for the user and for the machine's fonts, and
# the prefix's wineserver is restarted to read it.
dpi_prefix() {
  local root=$1 dpi=$2 prefix
  QUVENDA_WINE_LANE= wine_test_prefix "$root"
  prefix="$WINEPREFIX-dpi$dpi"
  copy_prefix "$prefix"
  # A second try after ending the prefix's server: once in a whole run on a
  # busy machine, reg failed in a new copy. What reg said is shown if the
  # second try fails too.
  local attempt said
  if ! grep -qi "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$prefix/user.reg" 2>/dev/null; then
    for attempt in 1 2; do
      said=$({ wine reg add 'HKCU\Control Panel\Desktop' /v DpiScalingVer /t REG_DWORD /d 0x00001000 /f &&
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f &&
        wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
          /v LogPixels /t REG_DWORD /d "$dpi" /f; } 2>&1) && break
      wineserver -k >/dev/null 2>&1
      wineserver -w >/dev/null 2>&1
      [ "$attempt" = 1 ] || { echo "could not set $dpi DPI in $prefix: $said" >&2; return 1; }
    done
  fi
  # Whatever the server had read before, it reads the setting now.
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  return 0
}
