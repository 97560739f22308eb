#!/usr/bin/env bash
# The Debian package used as an administrator would, in a throwaway Debian
# root that deb.sh has entered (tests/roots), never on the machine itself:
# `apt-get install ./…deb` installs it, dpkg's checksums match, the installed
# program shows its window on an X server and exits 0 on Esc, and
# `apt-get purge` brings every path of the package back to how it was.
#
#   deb_installed.sh DEB      (as root, inside the root)
set -uo pipefail
. "$(dirname "$0")/common.sh"
deb=$(realpath "$1")
version=$(release_version)
title=Quvenda$version

# Only a root that tests/roots made, which is thrown away afterwards.
if [ "$(cat /etc/hostname 2>/dev/null)" != quvenda-test-root ] || [ "$(id -u)" -ne 0 ]; then
  echo "deb_installed: runs as root inside a test root of tests/roots only" >&2
  exit 2
fi
if dpkg-query -W -f='${Status}' quvenda 2>/dev/null | grep -q 'ok installed'; then
  echo "deb_installed: quvenda is installed in this root already" >&2
  exit 2
fi

work=$(mktemp -d)
xvfb_pid=
program_pid=
apt() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q "$@"
}
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# What of the package's paths exists before it is installed: purging it must
# bring the system back to exactly this.
paths() { dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' | sed 's:/$::' | grep -v '^$'; }
existing() { paths | while read -r p; do [ -e "$p" ] && echo "$p"; done; }
existing >"$work/before"

echo "--- apt-get install ./$(basename "$deb") (Debian $(cat /etc/debian_version))"
apt install "$deb" >"$work/install" 2>&1
install_status=$?
grep -E '^(Need to get|[0-9]+ upgraded)' "$work/install" | sed 's/^/      apt: /'
[ "$install_status" -eq 0 ] || tail -n 20 "$work/install" | sed 's/^/      apt: /'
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
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^${title//./\\.}\$" 2>/dev/null | head -n1)
check "/usr/bin/quvenda shows a window titled $title" test -n "$window"
if [ -n "$window" ]; then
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
stop_display

echo "--- apt-get purge quvenda"
apt purge quvenda >"$work/purge" 2>&1
purge_status=$?
check "apt-get purge succeeds" test "$purge_status" -eq 0
check "dpkg knows quvenda no more" bash -c '! dpkg-query -W -f="\${Status}" quvenda 2>/dev/null | grep -q installed'
existing >"$work/after"
# The dependencies apt installed with it stay, and may own some of the
# package's folders (an icon theme's, say): such a path may be there now.
comm -13 "$work/before" "$work/after" >"$work/new"
check "every path of the package is as before the install ($(wc -l <"$work/before") were there already, all shared folders)" \
  bash -c 'comm -23 "$1" "$2" | grep . && exit 1; while read -r p; do
    dpkg-query -S "$p" >/dev/null 2>&1 || { echo "      left behind: $p"; exit 1; }; done <"$3"' \
  _ "$work/before" "$work/after" "$work/new"
[ -s "$work/new" ] && echo "      $(wc -l <"$work/new") more there now, each a folder of a dependency apt installed with it"
check "no file of dpkg's own about it is left" bash -c '! ls /var/lib/dpkg/info/quvenda.* 2>/dev/null'

finish
