#!/usr/bin/env bash
# The source package built on Debian 13, run inside its root (tests/roots):
# dpkg-buildpackage -us -uc of a copy of SOURCE_DIR with GCC 14 and Qt 6.8,
# the project's code with warnings as errors (DEB_BUILD_OPTIONS=werror) and
# its headless suites run in the packaged tree; then Debian 13's lintian
# --pedantic has nothing at all to say about the .dsc, the .changes and the
# .deb, and its AppStream validator accepts the entry. The .deb stays in
# OUT_DIR (for piuparts.sh on the machine itself).
#
#   trixie_package.sh SOURCE_DIR OUT_DIR
#
# SOURCE_DIR: the project's work tree (its tracked files are taken) or an
# export of a commit (git archive, scripts/release's); it is copied, never
# built in. OUT_DIR: made when missing; the build's tree
# (OUT_DIR/quvenda-VERSION/obj-*), its log and the packages go there.
set -uo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 2 ] || { echo "usage: trixie_package.sh SOURCE_DIR OUT_DIR" >&2; exit 2; }
src=$(realpath "$1")
mkdir -p "$2" && out=$(realpath "$2")
version=$(sed -n 's/^project(quvenda VERSION \([^ )]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "trixie_package: no project(quvenda VERSION ...) in $src/CMakeLists.txt" >&2; exit 1; }
jobs=${QUVENDA_JOBS:-$(nproc)}
tree=$out/quvenda-$version
build=$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
log=$out/dpkg-buildpackage.log
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "--- Debian $(cat /etc/debian_version): dpkg-buildpackage -us -uc in $tree"
check "this is Debian 13 (trixie)" grep -q '^13\.' /etc/debian_version
rm -rf "$tree" "$out"/quvenda_"$version"*
mkdir -p "$tree"
# The sources only. From a git work tree, the files git tracks (what a clone
# of the commit holds, with the changes not committed yet), as scripts/release
# exports them; from anything else, all but build trees and packages.
if [ "$(git -c safe.directory='*' -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; then
  (cd "$src" && git -c safe.directory='*' ls-files -z | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"; done | tar --null -T - -cf -) | tar -xf - -C "$tree"
else
  (cd "$src" && tar --exclude=./.git --exclude=./build --exclude=./dist --exclude='./obj-*' \
    --exclude=./debian/quvenda --exclude=./debian/.debhelper -cf - .) | tar -xf - -C "$tree"
fi
check "the sources copied: $(find "$tree" -type f | wc -l) files" test -f "$tree/debian/control"
start=$(date +%s)
(cd "$tree" && DEB_BUILD_OPTIONS="werror parallel=$jobs" dpkg-buildpackage -us -uc) >"$log" 2>&1
status=$?
echo "      the build took $(($(date +%s) - start)) s; its log is $log"
[ "$status" -eq 0 ] || tail -n 60 "$log" | sed 's/^/      /'
check "dpkg-buildpackage -us -uc succeeds (exit $status)" test "$status" -eq 0

compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER_VERSION "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake 2>/dev/null | head -n1)
qt=$(sed -n 's/^Qt6Core_DIR:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null)
qt_version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$qt/Qt6CoreConfigVersionImpl.cmake" "$qt/Qt6CoreConfigVersion.cmake" 2>/dev/null | head -n1)
echo "      GCC ${compiler:-?}, Qt ${qt_version:-?}"
check "built with GCC 14 and Qt 6.8" bash -c '[[ $1 == 14.* && $2 == 6.8.* ]]' _ "$compiler" "$qt_version"
check "the project's code compiled with -Werror (QUVENDA_WERROR=ON), no warning in the log" bash -c '
  grep -qx "QUVENDA_WERROR:BOOL=ON" "$1/CMakeCache.txt" &&
  /usr/bin/python3 - "$1/compile_commands.json" <<"PY" && ! grep -E "warning:" "$2" | head -n 5 | grep .
import json, re, sys
units = [u for u in json.load(open(sys.argv[1])) if re.search(r"/(calc|entry|app|shells)/", u["file"])]
sys.exit(0 if units and all("-Werror" in u["command"] for u in units) else 1)
PY' _ "$build" "$log"
check "dh_auto_test ran the headless suites there and they passed" bash -c '
  grep -qE "Test +#[0-9]+: calc_effective_rate_test .* Passed" "$1" &&
  grep -qE "Test +#[0-9]+: qt_shell_test.* Passed" "$1" && grep -qE "100% tests passed" "$1"' _ "$log"

dsc=$out/quvenda_$version.dsc
changes=$out/quvenda_${version}_amd64.changes
deb=$out/quvenda_${version}_amd64.deb
for f in "$dsc" "$changes" "$deb"; do
  check "$(basename "$f") is there" test -f "$f"
done

echo "--- Debian 13's lintian $(lintian --print-version) --pedantic"
lintian --pedantic --display-info --display-experimental "$dsc" "$changes" "$deb" >"$work/lintian" 2>&1
lintian_status=$?
grep -v 'running with root privileges' "$work/lintian" | sed 's/^/      lintian: /'
check "lintian: exit 0 and no tag at all (error, warning, info, pedantic, experimental)" \
  bash -c '[ "$1" -eq 0 ] && ! grep -qE "^[EWIPX]: " "$2"' _ "$lintian_status" "$work/lintian"

echo "--- $(appstreamcli --version)"
dpkg-deb -x "$deb" "$work/root" 2>/dev/null
metainfo=$(ls "$work"/root/usr/share/metainfo/*.metainfo.xml 2>/dev/null | head -n1)
check "an AppStream entry in /usr/share/metainfo" test -n "$metainfo"
if [ -n "$metainfo" ]; then
  appstream_valid "$metainfo"
fi
check "Version: $version, Depends on Qt 6 Widgets" bash -c '
  [ "$(dpkg-deb -f "$1" Version)" = "$2" ] && dpkg-deb -f "$1" Depends | grep -q "libqt6widgets6 (>="' \
  _ "$deb" "$version"
finish
