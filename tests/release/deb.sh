#!/usr/bin/env bash
# The Debian package, used as an administrator would: lintian finds no error
# or warning, the AppStream entry validates, `apt-get install ./…deb`
# installs it, the installed program shows its window on an X server and
# exits 0 on Esc, and `apt-get purge` leaves no file of it behind.
#
#   deb.sh DIST
#
# Installs into this machine's system (as root) and removes the package
# again before it ends, whatever happens in between.
set -uo pipefail
. "$(dirname "$0")/common.sh"
dist=$(realpath "$1")
deb=$(artefact "$dist" deb)
[ -n "$deb" ] || { echo "deb: no .deb in $dist" >&2; exit 1; }
version=$(release_version)
title=Quvenda$version

work=$(mktemp -d)
xvfb_pid=
program_pid=
installed=
apt() {  # waits for the package lock rather than failing on it
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q "$@"
}
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  if [ -n "$installed" ]; then apt purge quvenda >/dev/null 2>&1; fi
  rm -rf "$work"
}
trap cleanup EXIT

installs_here deb

echo "--- $(basename "$deb")"
check "named with the release version $version" test "$(basename "$deb")" = "quvenda_${version}_amd64.deb"
field() { dpkg-deb -f "$deb" "$1"; }
check "Version: $version" test "$(field Version)" = "$version"
check "Recommends a CJK font and the Qt Wayland plugin" \
  test "$(field Recommends)" = "fonts-noto-cjk | fonts-wqy-microhei, qt6-wayland"
check "Depends from dpkg-shlibdeps (Qt Widgets among them)" grep -q 'libqt6widgets6 (>=' <<<"$(field Depends)"
check "no Homepage field" test -z "$(field Homepage)"
check "the maintainer's own address" \
  bash -c '[[ "$1" =~ ^[^@]+\ \<[^@\ ]+@[^@\ ]+\.[a-z]+\>$ && "$1" != *localhost* ]]' _ "$(field Maintainer)"

# lintian exits non-zero on an error; warnings are looked for in its output.
lintian --display-info --pedantic --display-experimental "$deb" >"$work/lintian" 2>&1
lintian_status=$?
sed 's/^/      lintian: /' "$work/lintian" | grep -v 'running with root privileges'
check "lintian: no error and no warning" \
  bash -c '[ "$1" -eq 0 ] && ! grep -qE "^[EW]: " "$2"' _ "$lintian_status" "$work/lintian"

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
  appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream" 2>&1
  appstream_status=$?
  sed 's/^/      appstreamcli: /' "$work/appstream"
  check "appstreamcli validate --pedantic accepts it" test "$appstream_status" -eq 0
  check "AppStream: release $version, MIT, the desktop file as launchable" bash -c '
    grep -q "<release version=\"$2\"" "$1" && grep -q "<project_license>MIT<" "$1" &&
    grep -q "<launchable type=\"desktop-id\">quvenda.desktop<" "$1"' _ "$metainfo" "$version"
  check "AppStream: Chinese and English name and summary, a screenshot" bash -c '
    [ "$(grep -c "<name" "$1")" -ge 2 ] && grep -q "<name xml:lang=\"zh_CN\">" "$1" &&
    [ "$(grep -c "<summary" "$1")" -ge 2 ] && grep -q "<summary xml:lang=\"zh_CN\">" "$1" &&
    grep -q "<screenshot type=\"default\">" "$1"' _ "$metainfo"
fi
check "the desktop file the AppStream entry launches is in the package" \
  test -f "$work/root/usr/share/applications/quvenda.desktop"
check "a manual page quvenda(1)" test -f "$work/root/usr/share/man/man1/quvenda.1.gz"
check "a machine-readable copyright file naming MIT (Expat)" bash -c '
  head -n1 "$1" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" &&
  grep -q "^License: Expat" "$1"' _ "$work/root/usr/share/doc/quvenda/copyright"
check "a Debian changelog for version $version" \
  bash -c 'zcat "$1" | head -n1 | grep -q "^quvenda ($2) "' _ "$work/root/usr/share/doc/quvenda/changelog.gz" "$version"

# What of the package's paths exists before it is installed: purging it must
# bring the system back to exactly this.
paths() { dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' | sed 's:/$::' | grep -v '^$'; }
existing() { paths | while read -r p; do [ -e "$p" ] && echo "$p"; done; }
existing >"$work/before"

echo "--- apt-get install ./$(basename "$deb")"
installed=yes
apt install "$deb" >"$work/install" 2>&1
install_status=$?
tail -n 3 "$work/install" | sed 's/^/      apt: /'
check "apt-get install succeeds" test "$install_status" -eq 0
check "dpkg has quvenda $version installed" \
  test "$(dpkg-query -W -f='${Status} ${Version}' quvenda 2>/dev/null)" = "install ok installed $version"
check "dpkg --verify: every file matches the package's checksums" \
  test -z "$(dpkg --verify quvenda 2>&1)"
check "every file of the package is in place" bash -c '
  dpkg-deb -c "$1" | awk "\$1 !~ /^d/ { print substr(\$6, 2) }" | while read -r f; do
    [ -f "$f" ] || { echo "      missing $f"; exit 1; }; done' _ "$deb"

echo "--- the installed program"
# shellcheck source=../x11.sh
. "$root/tests/x11.sh"
start_display "$work" deb || exit 1
/usr/bin/quvenda >"$work/program.out" 2>&1 &
program_pid=$!
window=$(timeout 60 xdotool search --sync --name "^${title//./\\.}\$" 2>/dev/null | head -n1)
check "/usr/bin/quvenda shows a window titled $title" test -n "$window"
if [ -n "$window" ]; then
  import -window root "$work/screen.png" 2>/dev/null
  xdotool windowfocus --sync "$window"
  sleep 0.3
  xdotool key Escape
fi
status=timeout
for _ in $(seq 300); do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    wait "$program_pid"
    status=$?
    program_pid=
    break
  fi
  sleep 0.1
done
check "it exits 0 on Esc (got $status)" test "$status" = 0
[ "$status" = 0 ] || sed 's/^/      program: /' "$work/program.out"

echo "--- apt-get purge quvenda"
apt purge quvenda >"$work/purge" 2>&1
purge_status=$?
installed=
check "apt-get purge succeeds" test "$purge_status" -eq 0
check "dpkg knows quvenda no more" bash -c '! dpkg-query -W -f="\${Status}" quvenda 2>/dev/null | grep -q installed'
existing >"$work/after"
check "every path of the package is as before the install ($(wc -l <"$work/before") were there already, all shared folders)" \
  diff "$work/before" "$work/after"
check "no file of dpkg's own about it is left" bash -c '! ls /var/lib/dpkg/info/quvenda.* 2>/dev/null'

finish
