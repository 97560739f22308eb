#!/usr/bin/env bash
# Inside the Debian 13 root (tests/roots): the Windows program of the win64
# stage, built on the machine itself, under that release's wine (10): the
# unit tests, the real window through the driver, the scenario files, the
# display scales and the live region, each in a wine prefix of its own made
# beside PREFIX (never the machine's own prefixes, which wine 10 would
# upgrade). The two checks of the build itself (its imports, a build without
# the toolchain file) need MinGW, which is the win64 stage's.
#
#   wine_tests.sh PREFIX [CTEST-OPTION...]
set -uo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
here=$(cd "$(dirname "$0")" && pwd)
echo "wine_tests: $(wine --version) on Debian $(cat /etc/debian_version)"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
"$here/../../scripts/wine-fonts" >/dev/null 2>&1
"$here/ctest_all.sh" "$here/../../build/win64" -E '^win32_(executable|native_like_build)$' "$@"
