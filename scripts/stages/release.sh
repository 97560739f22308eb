# The artefacts as scripts/release makes them, into a folder of the tests'
# own; then made again from a fresh clone elsewhere, with another time zone,
# locale, umask and user, and compared byte for byte. The .deb test, the
# autopkgtest and piuparts install the package only into throw-away Debian 12
# and 13 roots (tests/roots), never here. The second run takes as long as the
# first; the checks of the first run's files mostly wait on wine and dpkg, so
# they go on meanwhile.
release_dist=$root/build/dist
if step "release: artefacts" env QUVENDA_DIST="$release_dist" "$root/scripts/release"; then
  rebuild_log=$(mktemp)
  "$root/tests/release/rebuild.sh" "$release_dist" >"$rebuild_log" 2>&1 &
  rebuild_pid=$!
  step "release: source package" "$root/tests/release/source_package.sh" "$release_dist"
  step "release: windows files" "$root/tests/release/windows_static.sh" "$release_dist"
  step "release: windows msi and zip under wine" \
    "$root/tests/release/windows_wine.sh" "$release_dist"
  piuparts_log=$(mktemp)
  "$root/tests/release/piuparts.sh" "$release_dist" >"$piuparts_log" 2>&1 &
  piuparts_pid=$!
  step "release: deb" "$root/tests/release/deb.sh" "$release_dist"
  step "release: autopkgtest" "$root/tests/release/autopkgtest.sh" "$release_dist"
  step "release: piuparts on Debian 12 and 13" rebuilt "$piuparts_pid" "$piuparts_log"
  step "release: rebuilt elsewhere, the same bytes" rebuilt "$rebuild_pid" "$rebuild_log"
fi
