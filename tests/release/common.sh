# Sourced by the release tests: checks that count, and the Windows side's wine
# prefix, display and start-and-close helper.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
passed=0
failed=0

check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then
    echo "ok    $1"
    passed=$((passed + 1))
  else
    echo "FAIL  $1"
    failed=$((failed + 1))
  fi
}

# appstream_valid METAINFO: this release's appstreamcli, pedantic and offline,
# finds no error and no warning in it (the caller's $work holds its report).
appstream_valid() {
  appstreamcli validate --pedantic --no-net "$1" >"$work/appstream" 2>&1
  local status=$?
  sed 's/^/      appstreamcli: /' "$work/appstream"
  check "appstreamcli validate --pedantic: exit 0, no error and no warning" \
    bash -c '[ "$1" -eq 0 ] && ! grep -qE "^[EW]: " "$2"' _ "$status" "$work/appstream"
}

# enter_test_root SUITE: a throw-away overlay of SUITE's test root
# (tests/roots/SUITE.packages; the caller has sourced roots.sh), or a failed
# check saying there is none.
enter_test_root() {
  echo "--- in a Debian root of $1 (tests/roots/$1.packages)"
  root_enter "$1" "$root/tests/roots/$1.packages" && return 0
  root_leave
  check "a $1 root to test in" false
  return 1
}

finish() {  # the closing line, and the verdict as the exit status
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
}

# One artefact of DIST by its kind, e.g. artefact msi x64.
artefact() {
  local dist=$1 kind=$2 arch=${3:-}
  case $kind in
    deb) ls "$dist"/quvenda_*_amd64.deb 2>/dev/null | head -n1 ;;
    *) ls "$dist"/quvenda-*-windows-"$arch.$kind" 2>/dev/null | head -n1 ;;
  esac
}

# The release version, as the build tree of PRESET has it from the top
# CMakeLists, or the top CMakeLists itself where there is no such tree (the
# packages are built in trees of their own).
release_version() {  # release_version [PRESET]
  if [ -n "${1:-}" ] && [ -f "$root/build/$1/CMakeCache.txt" ]; then
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/$1/CMakeCache.txt"
  else
    sed -n 's/^project(quvenda VERSION \([^ )]*\).*/\1/p' "$root/CMakeLists.txt"
  fi
}

dos() { printf 'Z:%s' "${1//\//\\}"; }

# A wine prefix of the release tests' own: what they install and remove must
# not meet the other tests' programs. No menu entries on the host's desktop
# (winemenubuilder) for the shortcuts the installer makes.
release_wine() {
  export WINEPREFIX=$root/build/release-wineprefix
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # shellcheck source=../win32/wine_display.sh
  . "$root/tests/win32/wine_display.sh"
  wine_test_prefix "$root"
}

# The helper that starts a Windows program and closes it with Esc, built for
# the tests with the same MinGW-w64 compiler as the program.
helper=$root/build/release-tests/start_and_close.exe
build_helper() {
  mkdir -p "$(dirname "$helper")"
  if [ ! -f "$helper" ] || [ "$here/start_and_close.cpp" -nt "$helper" ] ||
    [ "$root/tests/win32/client.h" -nt "$helper" ]; then
    x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -municode -static -I"$root" \
      -o "$helper" "$here/start_and_close.cpp"
  fi
}

# start_and_close WINDOWS_PATH TITLE: runs the helper in a virtual desktop on
# the display that start_display made; prints its log.
start_and_close() {
  local log=$work/start_and_close.log
  rm -f "$log"
  timeout 120 wine explorer /desktop=quvrelease,1366x768 "$helper" "$1" "$2" "$(dos "$log")" \
    >"$work/wine.out" 2>&1
  # explorer may return before the helper has finished: wait for its log.
  for _ in $(seq 1200); do
    grep -q '^RESULT ' "$log" 2>/dev/null && break
    sleep 0.1
  done
  sed 's/^/      /' "$log" 2>/dev/null | tr -d '\r'
  grep -q '^RESULT [1-9][0-9]* 0' "$log" 2>/dev/null
}
