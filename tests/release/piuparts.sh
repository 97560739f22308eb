#!/usr/bin/env bash
# piuparts on the amd64 package, in a minimal root of each Debian release
# (tests/roots): it installs the package and its dependencies from that
# release's archive, removes and purges it, and compares the whole file tree
# with the one before: no file left behind or changed, no maintainer script
# failing, no broken symlink. The roots are piuparts' own throwaway copies;
# nothing is installed on this machine.
#
#   piuparts.sh DIST [SUITE...]   SUITE: a Debian code name; when none is
#                                 given, each release a package built here
#                                 installs on (package_suites)
set -uo pipefail
. "$(dirname "$0")/common.sh"
# shellcheck source=../roots/roots.sh
. "$root/tests/roots/roots.sh"
dist=$(realpath "$1")
shift
suites=("$@")
[ ${#suites[@]} -gt 0 ] || read -ra suites <<<"$(package_suites)"
deb=$(artefact "$dist" deb)
[ -n "$deb" ] || { echo "piuparts: no .deb in $dist" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  echo "piuparts: piuparts makes its chroots as root" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One piuparts run per release, side by side: each mostly waits on the
# archive and on dpkg in its own copy of the root.
run_piuparts() {  # run_piuparts SUITE BASE: its exit status in $work/SUITE.status
  local suite=$1 base=$2 sources mirror extra=() line start
  mapfile -t sources < <(root_sources "$suite")
  mirror=$(awk '{ print $2 }' <<<"${sources[0]}")
  # The archive the root was made from: the release, its updates and its
  # security fixes.
  for line in "${sources[@]:1}"; do extra+=(--extra-repo="$line"); done
  start=$(date +%s)
  # Debian 13's apt leaves the folder debconf preconfigures packages in
  # (dpkg-preconfigure --tempdir), owned by no package; Debian 13's own
  # piuparts ignores it, Debian 12's does not know it yet.
  # piuparts copies the root it is given and works in the copy.
  piuparts --existing-chroot "$base" --distribution="$suite" --mirror="$mirror main" "${extra[@]}" \
    --pedantic-purge-test --fail-on-broken-symlinks --ignore=/var/cache/debconf/tmp.ci/ \
    --log-file="$work/$suite.log" "$deb" >"$work/$suite.out" 2>&1
  echo "$? $(($(date +%s) - start))" >"$work/$suite.status"
}

runs=()
for suite in "${suites[@]}"; do
  base=$(root_minimal "$suite") && [ -d "$base" ] || base=
  echo "$suite $base" >>"$work/bases"
  [ -z "$base" ] || { run_piuparts "$suite" "$base" & runs+=($!); }
done
for run in "${runs[@]+"${runs[@]}"}"; do wait "$run"; done

for suite in "${suites[@]}"; do
  echo "--- piuparts: $(basename "$deb") on $suite"
  base=$(awk -v s="$suite" '$1 == s { print $2 }' "$work/bases")
  check "a minimal $suite root to start from" test -n "$base"
  [ -n "$base" ] || continue
  log=$work/$suite.log
  read -r status seconds <"$work/$suite.status"
  # What it did and found: the lines of its verdicts, and what follows an error.
  grep -E '^[0-9]+m[0-9.]+s (INFO|ERROR): (Installation of|apt-cache|PASS|FAIL)' "$log" |
    sed 's/^[0-9m.]*s /      /'
  [ "$status" -eq 0 ] || sed -n '/ERROR: FAIL/,+8p' "$log" | head -n 40 | sed 's/^/      /'
  echo "      piuparts took ${seconds} s"
  check "piuparts on $suite: exit $status, PASS: All tests" \
    bash -c '[ "$1" -eq 0 ] && grep -q "PASS: All tests\." "$2"' _ "$status" "$log"
  # That it tested this package: installed from the file, purged again.
  check "it installed $(basename "$deb") with its dependencies, then purged it" bash -c '
    grep -qE "dpkg -i .*$(basename "$2")|Installation of .*$(basename "$2").* ok" "$1" &&
    grep -qE "purge .*quvenda|Removing quvenda|Purging configuration files for quvenda" "$1"' \
    _ "$log" "$deb"
done
finish
