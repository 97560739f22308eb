#!/usr/bin/env bash
# The Debian source package that scripts/release built (from an export of the
# commit's files) and the amd64 package built from it: lintian --pedantic has
# nothing to say about the .dsc, the .changes or the .deb; the release's .deb
# is the one the .changes lists; the build ran the calc suites in the tree it
# packaged, compiled with the project's -ffp-contract=off; and a changelog of
# another version than CMakeLists.txt stops the package build.
#
#   source_package.sh DIST
set -uo pipefail
. "$(dirname "$0")/common.sh"
dist=$(realpath "$1")
version=$(release_version)
dir=$root/build/release/amd64
tree=$dir/quvenda-$version/obj-x86_64-linux-gnu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "--- lintian --pedantic on the source package, the .changes and the .deb"
dsc=$dir/quvenda_$version.dsc
changes=$dir/quvenda_${version}_amd64.changes
for f in "$dsc" "$changes"; do
  check "$(basename "$f") is there" test -f "$f"
done
# The package states the policy it follows, Debian 13's; a lintian older
# than that policy (Debian 12's knows it up to 4.6.2) says only that it is
# newer than it knows, and that alone is let pass here. Debian 13's lintian
# checks the same package with nothing let pass (trixie_package.sh).
standards=$(sed -n 's/^Standards-Version: //p' "$dsc" 2>/dev/null)
known=$(/usr/bin/python3 -c '
import json, sys
releases = json.load(open(sys.argv[1]))["releases"]
print(max((r["version"] for r in releases), key=lambda v: [int(x) for x in v.split(".")]))' \
  /usr/share/lintian/data/debian-policy/releases.json 2>/dev/null)
suppress=()
if [ -n "$standards" ] && [ -n "$known" ] && dpkg --compare-versions "$standards" gt "$known"; then
  echo "      Standards-Version $standards is newer than this lintian's policy ($known): newer-standards-version let pass"
  suppress=(--suppress-tags newer-standards-version)
fi
lintian --pedantic --display-info --display-experimental ${suppress[@]+"${suppress[@]}"} "$dsc" "$changes" \
  "$dist/quvenda_${version}_amd64.deb" >"$work/lintian" 2>&1
lintian_status=$?
grep -v 'running with root privileges' "$work/lintian" | sed 's/^/      lintian: /'
check "lintian: exit 0 and no tag at all (error, warning, info, pedantic, experimental)" \
  bash -c '[ "$1" -eq 0 ] && ! grep -qE "^[EWIPX]: " "$2"' _ "$lintian_status" "$work/lintian"

check "the release's .deb is the one the .changes lists" bash -c '
  sum=$(sha256sum "$1" | cut -d" " -f1)
  grep -qE "^ $sum [0-9]+ quvenda_$3_amd64.deb$" "$2"' _ "$dist/quvenda_${version}_amd64.deb" "$changes" "$version"
check "the source package is 3.0 (native), version $version" \
  bash -c 'grep -qx "Format: 3.0 (native)" "$1" && grep -qx "Version: $2" "$1"' _ "$dsc" "$version"
check "debhelper compat 13, no root needed to build" bash -c '
  grep -q "debhelper-compat (= 13)" "$1" && grep -qx "Rules-Requires-Root: no" "$1"' _ "$root/debian/control"

# The project's compile options in the packaged build, and its tests run there.
calc_flags() {  # calc_flags TREE: every calc/ source compiled with the project's options
  /usr/bin/python3 - "$1/compile_commands.json" <<'PY'
import json, re, sys
units = [u for u in json.load(open(sys.argv[1])) if re.search(r"/calc/[a-z_]+\.cpp$", u["file"])]
print(f"      {len(units)} calc/ units")
sys.exit(0 if units and all("-ffp-contract=off" in u["command"] and "-O2" in u["command"]
                            for u in units) else 1)
PY
}
check "the package build compiled calc/ with -ffp-contract=off and dpkg-buildflags' -O2" calc_flags "$tree"
log=$dir/dpkg-buildpackage.log
check "dh_auto_test ran the calc suites there and they passed" bash -c '
  grep -qE "Test +#[0-9]+: calc_effective_rate_test .* Passed" "$1" &&
  grep -qE "Test +#[0-9]+: calc_numeric_text_test .* Passed" "$1" &&
  grep -qE "100% tests passed" "$1"' _ "$log"
grep -E "tests passed|Total Test time" "$log" | sed 's/^/      /'

echo "--- one release version"
check "versions.sh: CMakeLists.txt and debian/changelog agree" "$here/versions.sh" "$root"
mkdir -p "$work/parted/debian"
cp "$root/CMakeLists.txt" "$work/parted/"
sed '1s/^quvenda ([^)]*)/quvenda (9.99)/' "$root/debian/changelog" >"$work/parted/debian/changelog"
cp "$root/debian/rules" "$root/debian/control" "$work/parted/debian/"
check "versions.sh fails where they part" bash -c '! "$1" "$2" 2>/dev/null' _ "$here/versions.sh" "$work/parted"
check "so does the package build's configure step" bash -c '
  cd "$1" && ! make -f debian/rules override_dh_auto_configure >out 2>&1 &&
  grep -q "debian/changelog has version 9.99, CMakeLists.txt has" out' _ "$work/parted"
finish
