#!/usr/bin/env bash
# The source package's autopkgtest (debian/tests) against the release's .deb,
# with this machine's autopkgtest and its chroot runner: the testbed is a
# throwaway overlay of a Debian root of each release (tests/roots), into which
# autopkgtest installs the package and the tests' dependencies (from that
# release's archive); nothing is installed on this machine.
#
#   autopkgtest.sh DIST
#
# QUVENDA_AUTOPKGTEST_SUITES: the releases to test on (trixie bookworm).
set -uo pipefail
. "$(dirname "$0")/common.sh"
# shellcheck source=../roots/roots.sh
. "$root/tests/roots/roots.sh"
dist=$(realpath "$1")
version=$(release_version)
deb=$dist/quvenda_${version}_amd64.deb
dsc=$root/build/release/amd64/quvenda_$version.dsc
for f in "$deb" "$dsc"; do
  [ -f "$f" ] || { echo "autopkgtest: $f is missing (run scripts/release first)" >&2; exit 1; }
done
if [ "$(id -u)" -ne 0 ]; then
  echo "autopkgtest: the roots it tests in are mounted as root" >&2
  exit 77
fi
work=$(mktemp -d)
cleanup() {
  root_leave
  rm -rf "$work"
}
trap cleanup EXIT

for suite in ${QUVENDA_AUTOPKGTEST_SUITES:-$(package_suites)}; do
  enter_test_root "$suite" || continue
  log=$work/$suite.log
  start=$(date +%s)
  autopkgtest --output-dir "$work/out-$suite" "$dsc" "$deb" -- chroot "$root_dir" >"$log" 2>&1
  status=$?
  seconds=$(($(date +%s) - start))
  root_leave
  grep -E '^(start-and-close|ok:|FAIL)' "$log" | sed 's/^/      /'
  echo "      autopkgtest took $seconds s"
  [ "$status" -eq 0 ] || tail -n 30 "$work/out-$suite/log" "$log" 2>/dev/null | sed 's/^/      /'
  check "autopkgtest (chroot runner, $suite root) passes: exit $status" test "$status" -eq 0
  check "its test start-and-close ran and passed" \
    grep -qE '^start-and-close +PASS' "$work/out-$suite/summary"
  check "the window was mapped and Esc ended the program with 0" bash -c '
    grep -q "^ok: window .* is mapped" "$1" && grep -q "^ok: exit code 0 after Esc" "$1"' _ "$log"
  # The package autopkgtest served to the testbed is the release's, byte for
  # byte, and the testbed had that version installed for the test.
  check "it tested this very package: $(basename "$deb"), quvenda $version in the testbed" bash -c '
    cmp -s "$1/binaries/quvenda.deb" "$2" && grep -qxP "quvenda\t$3" "$1/start-and-close-packages"' \
    _ "$work/out-$suite" "$deb" "$version"
done
finish
