#!/usr/bin/env bash
# The Debian package, looked at and then used as an administrator would:
# lintian finds no error or warning, the AppStream entry validates, the
# program is hardened; then, in a throwaway Debian root of each release
# (tests/roots; never on this machine), `apt-get install ./…deb` installs
# it, the installed program shows its window on an X server and exits 0 on
# Esc, and `apt-get purge` leaves no file of it behind (deb_installed.sh).
#
#   deb.sh DIST
#
# QUVENDA_DEB_SUITES: the releases whose roots it is installed in (trixie
# bookworm); the root of each is made from tests/roots/SUITE.packages.
set -uo pipefail
. "$(dirname "$0")/common.sh"
# shellcheck source=../roots/roots.sh
. "$root/tests/roots/roots.sh"
dist=$(realpath "$1")
deb=$(artefact "$dist" deb)
[ -n "$deb" ] || { echo "deb: no .deb in $dist" >&2; exit 1; }
version=$(release_version)
if [ "$(id -u)" -ne 0 ]; then
  echo "deb: the roots the package is installed in are mounted as root" >&2
  exit 77
fi

work=$(mktemp -d)
cleanup() {
  root_leave
  rm -rf "$work"
}
trap cleanup EXIT

echo "--- $(basename "$deb")"
check "named with the release version $version" test "$(basename "$deb")" = "quvenda_${version}_amd64.deb"
field() { dpkg-deb -f "$deb" "$1"; }
check "Version: $version" test "$(field Version)" = "$version"
check "Recommends a CJK font and the Qt Wayland plugin" \
  test "$(field Recommends)" = "fonts-noto-cjk | fonts-wqy-microhei, qt6-wayland"
check "Depends from dpkg-shlibdeps (Qt Widgets among them)" grep -q 'libqt6widgets6 (>=' <<<"$(field Depends)"
# The project has no web site: no Homepage for apt to show (the AppStream
# entry's is a placeholder under a reserved name, which its validator wants).
check "no Homepage field" test -z "$(field Homepage)"
check "the maintainer's own address" \
  bash -c '[[ "$1" =~ ^[^@]+\ \<[^@\ ]+@[^@\ ]+\.[a-z]+\>$ && "$1" != *localhost* ]]' _ "$(field Maintainer)"

# lintian exits non-zero on an error; warnings are looked for in its output.
lintian --display-info --pedantic --display-experimental "$deb" >"$work/lintian" 2>&1
lintian_status=$?
sed 's/^/      lintian: /' "$work/lintian" | grep -v 'running with root privileges'
check "lintian $(lintian --print-version) --pedantic: exit 0 and no tag at all" \
  bash -c '[ "$1" -eq 0 ] && ! grep -qE "^[EWIPX]: " "$2"' _ "$lintian_status" "$work/lintian"

dpkg-deb -x "$deb" "$work/root"
# Hardened as Debian hardens its own programs: position-independent, full
# RELRO, a stack protector, and the C library's checked functions.
check "the program is hardened: PIE, full RELRO, stack protector, fortified calls" bash -c '
  readelf -hW "$1" | grep -q "Type: *DYN" && readelf -lW "$1" | grep -q GNU_RELRO &&
  readelf -dW "$1" | grep -qE "BIND_NOW|FLAGS.*NOW" &&
  nm -D "$1" | grep -q " __stack_chk_fail" && nm -D "$1" | grep -qE " __[a-z0-9_]+_chk@"' \
  _ "$work/root/usr/bin/quvenda"
metainfo=$(ls "$work"/root/usr/share/metainfo/*.metainfo.xml 2>/dev/null | head -n1)
check "an AppStream entry in /usr/share/metainfo" test -n "$metainfo"
if [ -n "$metainfo" ]; then
  appstream_valid "$metainfo"
  check "AppStream: release $version, MIT, the desktop file as launchable" bash -c '
    grep -q "<release version=\"$2\"" "$1" && grep -q "<project_license>MIT<" "$1" &&
    grep -q "<launchable type=\"desktop-id\">quvenda.desktop<" "$1"' _ "$metainfo" "$version"
  check "AppStream: Chinese and English name and summary, a screenshot" bash -c '
    [ "$(grep -c "<name" "$1")" -ge 2 ] && grep -q "<name xml:lang=\"zh_CN\">" "$1" &&
    [ "$(grep -c "<summary" "$1")" -ge 2 ] && grep -q "<summary xml:lang=\"zh_CN\">" "$1" &&
    grep -q "<screenshot type=\"default\">" "$1"' _ "$metainfo"
  check "AppStream: the developer block and an https home page (no deprecated developer_name)" bash -c '
    grep -qE "<developer id=\"[a-z0-9_.]+\">" "$1" &&
    grep -q "<name>The Quvenda developers</name>" "$1" &&
    grep -qE "<url type=\"homepage\">https://[^<]+</url>" "$1" && ! grep -q "<developer_name" "$1"' _ "$metainfo"
fi
check "the desktop file the AppStream entry launches is in the package" \
  test -f "$work/root/usr/share/applications/quvenda.desktop"
check "a manual page quvenda(1)" test -f "$work/root/usr/share/man/man1/quvenda.1.gz"
check "a machine-readable copyright file naming MIT (Expat)" bash -c '
  head -n1 "$1" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" &&
  grep -q "^License: Expat" "$1"' _ "$work/root/usr/share/doc/quvenda/copyright"
check "a Debian changelog for version $version" \
  bash -c 'zcat "$1" | head -n1 | grep -q "^quvenda ($2) "' _ "$work/root/usr/share/doc/quvenda/changelog.gz" "$version"

# Installed, started and purged in a root of each release: from the
# release's archive come the dependencies the root lacks. Each root is an
# overlay, thrown away when left.
for suite in ${QUVENDA_DEB_SUITES:-$(package_suites)}; do
  enter_test_root "$suite" || continue
  # The package from inside the root, wherever DIST is.
  cp "$deb" "$root_dir/root/"
  # That release's lintian, where the root has one: it validates the
  # AppStream entry with that release's appstreamcli too.
  if [ -x "$root_dir/usr/bin/lintian" ]; then
    root_run lintian --pedantic --display-info --display-experimental "/root/$(basename "$deb")" \
      >"$work/lintian-$suite" 2>&1
    lintian_status=$?
    grep -v 'running with root privileges' "$work/lintian-$suite" | sed "s/^/      lintian ($suite): /"
    check "$suite's lintian $(root_run lintian --print-version) --pedantic: exit 0 and no tag at all" \
      bash -c '[ "$1" -eq 0 ] && ! grep -qE "^[EWIPX]: " "$2"' _ "$lintian_status" "$work/lintian-$suite"
  fi
  root_run "$here/deb_installed.sh" "/root/$(basename "$deb")" >"$work/$suite" 2>&1
  status=$?
  root_leave
  # Its checks count as this script's; its closing line is replaced by ours.
  grep -vE '^[0-9]+ passed, [0-9]+ failed$' "$work/$suite"
  passed=$((passed + $(grep -c '^ok ' "$work/$suite")))
  failed=$((failed + $(grep -c '^FAIL ' "$work/$suite")))
  check "the checks in the $suite root ran to the end and passed (exit $status)" \
    bash -c '[ "$1" -eq 0 ] && grep -qE "^[0-9]+ passed, 0 failed$" "$2"' _ "$status" "$work/$suite"
done

finish
