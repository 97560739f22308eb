#!/usr/bin/env bash
# Anyone can rebuild the release bit for bit: clones the commit into another
# path and runs scripts/release there with another time zone, locale and
# umask, as another user where this runs as root (nobody), some minutes after
# the first run; then every file must be the same as the first run's: the
# artefacts and SHA256SUMS in DIST, and the source package beside them. On a
# difference, diffoscope says where. The second run builds the packages'
# tests without running them again (DEB_BUILD_OPTIONS=nocheck): running them
# must not change a byte either.
#
#   rebuild.sh DIST      DIST: what scripts/release made in this tree
set -uo pipefail
. "$(dirname "$0")/common.sh"
dist=$(realpath "$1")
version=$(release_version)
[ -f "$dist/SHA256SUMS" ] || { echo "rebuild: no SHA256SUMS in $dist" >&2; exit 1; }

if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "rebuild: the work tree has changes that are not committed; the clone has the commit only" >&2
fi

work=$(mktemp -d /tmp/quvenda-rebuild.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
clone=$work/another/path/quvenda

# What differs from the first run.
tz=Pacific/Kiritimati  # UTC+14
[ "${TZ:-}" = "$tz" ] && tz=America/Los_Angeles
lang=C
locale -a 2>/dev/null | grep -qix 'zh_CN.utf8' && lang=zh_CN.UTF-8
[ "${LC_ALL:-${LANG:-}}" = "$lang" ] && lang=C.UTF-8
mask=0077
[ "$(umask)" = 0077 ] && mask=0002
# The clone is made under that umask too, as a user's own checkout would be.
(umask "$mask" && git clone -q "$root" "$clone") || exit 1
run_as=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  chown -R nobody:"$(id -gn nobody)" "$work"
  run_as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  user=nobody
fi
echo "--- the second run: $clone, user $user, TZ=$tz, LANG=LC_ALL=$lang, umask $mask"
start=$(date +%s)
(
  cd "$clone" && umask "$mask" &&
    "${run_as[@]}" env HOME="$work" USER="$user" LOGNAME="$user" TZ="$tz" LANG="$lang" LC_ALL="$lang" \
      DEB_BUILD_OPTIONS=nocheck scripts/release
) >"$work/release.log" 2>&1
status=$?
echo "      scripts/release: exit $status, $(($(date +%s) - start)) s"
if [ "$status" -ne 0 ]; then
  tail -n 40 "$work/release.log" | sed 's/^/      /'
  exit 1
fi

echo "--- SHA256SUMS side by side (first run | second run)"
paste -d'|' "$dist/SHA256SUMS" "$clone/dist/SHA256SUMS" | sed 's/|/  |  /; s/^/      /'

compare() {  # compare FIRST SECOND: the same bytes, else diffoscope's summary
  if cmp -s "$1" "$2"; then
    return 0
  fi
  echo "      $(basename "$1") differs; diffoscope:"
  diffoscope --text - --max-report-size 200000 "$1" "$2" 2>&1 | head -n 80 | sed 's/^/        /'
  return 1
}
names() { (cd "$1" && ls quvenda-*.msi quvenda-*.zip quvenda_*.deb SHA256SUMS 2>/dev/null); }
check "the second run made the same files" test "$(names "$dist")" = "$(names "$clone/dist")"
for f in $(names "$dist"); do
  check "$f: the same bytes" compare "$dist/$f" "$clone/dist/$f"
done
for f in "quvenda_$version.dsc" "quvenda_$version.tar.xz"; do
  check "source package $f: the same bytes" \
    compare "$root/build/release/amd64/$f" "$clone/build/release/amd64/$f"
done
finish
