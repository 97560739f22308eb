#!/usr/bin/env bash
# The arm64 package, cross-built by scripts/release with dpkg-buildpackage
# -aarm64 (Debian multiarch), checked on this amd64 machine:
#   - the suites of the very build tree that was packaged run under qemu-user:
#     calc (the exact sweeps included, also over a build of calc with
#     -ffp-contract=fast, where GCC fuses a*b+c), entry, the control table,
#     the scenario reader, and the Qt window on Qt's offscreen platform;
#   - the calc layer's outputs over a fixed sweep are bit for bit the x86
#     build's (the amd64 package's build tree, run natively), also from the
#     build of calc with -ffp-contract=fast;
#   - lintian --pedantic has nothing to say about the .deb and the .changes;
#   - the program is an AArch64 ELF, and the package holds the same files as
#     the amd64 one.
#
#   arm64.sh DIST    DIST: what scripts/release made, both .debs in it
set -uo pipefail
. "$(dirname "$0")/common.sh"
dist=$(realpath "$1")
version=$(release_version)
deb=$dist/quvenda_${version}_arm64.deb
amd64_deb=$dist/quvenda_${version}_amd64.deb
dir=$root/build/release/arm64
tree=$dir/quvenda-$version/obj-aarch64-linux-gnu
native_tree=$root/build/release/amd64/quvenda-$version/obj-x86_64-linux-gnu
qemu=/usr/bin/qemu-aarch64-static
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for f in "$deb" "$amd64_deb" "$tree/CMakeCache.txt" "$native_tree/CMakeCache.txt" "$qemu"; do
  [ -e "$f" ] || { echo "arm64: $f is missing (run scripts/release first)" >&2; exit 1; }
done

echo "--- the packaged build tree: $tree"
check "the release's arm64 .deb is the one this tree's build made" \
  cmp -s "$deb" "$dir/quvenda_${version}_arm64.deb"
check "the tree runs its tests through $qemu" \
  grep -qx "CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=$qemu" "$tree/CMakeCache.txt"
# The last -ffp-contract option of a unit is the one that holds: off for the
# calc library that ships, fast for the test build that shows the results do
# not depend on it.
contract_of_calc_units() {  # contract_of_calc_units COMPILE_COMMANDS OUTPUT_PATTERN MODE
  /usr/bin/python3 -c '
import json, re, sys
units = [u for u in json.load(open(sys.argv[1]))
         if re.search(r"/calc/[a-z_]+\.cpp$", u["file"])
         and re.search(sys.argv[2], re.search(r" -o (\S+)", u["command"]).group(1))]
last = [(re.findall(r"-ffp-contract=(\w+)", u["command"]) or [None])[-1] for u in units]
sys.exit(0 if units and all(mode == sys.argv[3] for mode in last) else 1)' "$@"
}
check "calc/ compiled with -ffp-contract=off there" \
  contract_of_calc_units "$tree/compile_commands.json" '^calc/' off
check "calc/ compiled once more with -ffp-contract=fast, for its tests" \
  contract_of_calc_units "$tree/compile_commands.json" '/quvenda_calc_fused\.dir/' fast

echo "--- the suites under qemu-user (ctest in the packaged tree)"
start=$(date +%s%N)
(cd "$tree" && ctest --output-on-failure --no-tests=error -j "${QUVENDA_JOBS:-$(nproc)}" \
  -R '^(calc_|entry_|app_|scenario_test|qt_shell_test)') >"$work/ctest" 2>&1
ctest_status=$?
ms=$((($(date +%s%N) - start) / 1000000))
grep -E '^ *[0-9]+/[0-9]+ Test|tests passed|Total Test time' "$work/ctest" | sed 's/^/      /'
[ "$ctest_status" -eq 0 ] || tail -n 60 "$work/ctest" | sed 's/^/      /'
printf '      wall time %d.%01d s\n' $((ms / 1000)) $((ms % 1000 / 100))
check "every suite passes under qemu-user" test "$ctest_status" -eq 0
check "the calc suites, the exact sweeps among them (fused multiply-adds too), and the Qt window were there" bash -c '
  for t in calc_effective_rate_test calc_effective_rate_fused_test calc_numeric_text_test \
      calc_numeric_text_fused_test calc_numeric_text_no_int128_test entry_test qt_shell_test; do
    grep -qE "Test +#[0-9]+: $t \.+ +Passed" "$1" || exit 1; done' _ "$work/ctest"
# A test really ran on AArch64, not on this machine's CPU.
check "the test programs are AArch64 programs" bash -c \
  'readelf -h "$1" | grep -q "Machine: *AArch64"' _ "$tree/tests/calc/calc_effective_rate_test"

echo "--- the same bits as x86"
cases=${QUVENDA_ARM64_SWEEP:-200000}
"$native_tree/tests/calc/calc_sweep_outputs" "$cases" >"$work/x86" 2>&1
start=$(date +%s%N)
"$qemu" "$tree/tests/calc/calc_sweep_outputs" "$cases" >"$work/arm64" 2>&1
ms=$((($(date +%s%N) - start) / 1000000))
printf '      %s lines each; sha256 x86 %s, arm64 %s (%d.%01d s under qemu)\n' "$(wc -l <"$work/x86")" \
  "$(sha256sum <"$work/x86" | cut -c1-16)" "$(sha256sum <"$work/arm64" | cut -c1-16)" $((ms / 1000)) $((ms % 1000 / 100))
check "EffectiveRate, NumberToText and TextToNumber: $((3 * cases)) results, the same bits" \
  bash -c '[ "$(wc -l <"$1")" -eq "$3" ] && cmp -s "$1" "$2"' _ "$work/x86" "$work/arm64" "$((3 * cases))"
cmp -s "$work/x86" "$work/arm64" || diff "$work/x86" "$work/arm64" | head -n 10 | sed 's/^/      /'
# And from the build that fuses multiply-adds.
start=$(date +%s%N)
"$qemu" "$tree/tests/calc/calc_sweep_outputs_fused" "$cases" >"$work/arm64-fused" 2>&1
ms=$((($(date +%s%N) - start) / 1000000))
printf '      -ffp-contract=fast: sha256 arm64 %s (%d.%01d s under qemu)\n' \
  "$(sha256sum <"$work/arm64-fused" | cut -c1-16)" $((ms / 1000)) $((ms % 1000 / 100))
check "the same $((3 * cases)) results from a build of calc with -ffp-contract=fast" \
  bash -c '[ "$(wc -l <"$1")" -eq "$3" ] && cmp -s "$1" "$2"' _ "$work/x86" "$work/arm64-fused" "$((3 * cases))"
cmp -s "$work/x86" "$work/arm64-fused" || diff "$work/x86" "$work/arm64-fused" | head -n 10 | sed 's/^/      /'

echo "--- $(basename "$deb")"
lintian --pedantic --display-info --display-experimental "$deb" "$dir/quvenda_${version}_arm64.changes" \
  >"$work/lintian" 2>&1
lintian_status=$?
grep -v 'running with root privileges' "$work/lintian" | sed 's/^/      lintian: /'
check "lintian: exit 0 and no tag at all" \
  bash -c '[ "$1" -eq 0 ] && ! grep -qE "^[EWIPX]: " "$2"' _ "$lintian_status" "$work/lintian"
check "Architecture: arm64, Version: $version" bash -c '
  [ "$(dpkg-deb -f "$1" Architecture)" = arm64 ] && [ "$(dpkg-deb -f "$1" Version)" = "$2" ]' _ "$deb" "$version"
dpkg-deb -x "$deb" "$work/root"
check "/usr/bin/quvenda is an AArch64 ELF program" bash -c '
  readelf -h "$1" | grep -q "Machine: *AArch64" && readelf -h "$1" | grep -q "Type: *DYN"' _ "$work/root/usr/bin/quvenda"
files() { dpkg-deb -c "$1" | awk '{ print $1, $6 }' | sort; }
files "$deb" >"$work/arm64-files"
files "$amd64_deb" >"$work/amd64-files"
check "the same files, modes and folders as the amd64 package ($(wc -l <"$work/arm64-files"))" \
  diff "$work/amd64-files" "$work/arm64-files"
check "Depends names arm64's Qt as amd64's names its own" bash -c '
  [ "$(dpkg-deb -f "$1" Depends)" = "$(dpkg-deb -f "$2" Depends)" ] &&
  [ "$(dpkg-deb -f "$1" Recommends)" = "$(dpkg-deb -f "$2" Recommends)" ]' _ "$deb" "$amd64_deb"
finish
