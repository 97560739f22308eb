#!/usr/bin/env bash
# The source package's autopkgtest (debian/tests) against the release's .deb:
# autopkgtest with the null runner, which installs the package and the tests'
# dependencies into this machine; the package is purged again afterwards.
#
#   autopkgtest.sh DIST
set -uo pipefail
. "$(dirname "$0")/common.sh"
dist=$(realpath "$1")
version=$(release_version)
deb=$dist/quvenda_${version}_amd64.deb
dsc=$root/build/release/amd64/quvenda_$version.dsc
work=$(mktemp -d)
cleanup() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q purge quvenda >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

installs_here autopkgtest

autopkgtest --output-dir "$work/out" "$dsc" "$deb" -- null >"$work/log" 2>&1
status=$?
grep -E '^(start-and-close|ok:|FAIL)|autopkgtest \[[0-9:]+\]: (test|@@@)' "$work/log" | sed 's/^/      /'
[ "$status" -eq 0 ] || tail -n 30 "$work/log" | sed 's/^/      /'
check "autopkgtest (null runner) passes: exit $status" test "$status" -eq 0
check "its test start-and-close ran and passed" grep -qE '^start-and-close +PASS' "$work/out/summary"
check "the window was mapped and Esc ended the program with 0" bash -c '
  grep -q "^ok: window .* is mapped" "$1" && grep -q "^ok: exit code 0 after Esc" "$1"' _ "$work/log"
finish
