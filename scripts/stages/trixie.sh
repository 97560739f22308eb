# Debian 13 in a root of the tests' own (tests/roots), made
# once and kept in the project's cache folder, used through a throw-away
# overlay. There: bootstrap's every package name exists; the source package
# built with GCC 14 and Qt 6.8 (warnings as errors) and Debian 13's lintian;
# the Linux suites on Qt 6.8 (in the package's own tree) and on Qt 5.15.15,
# with X11, Wayland, AT-SPI and Orca 48; the Windows program of the win64
# stage under wine 10; and the Debian 12 package installed there, read by
# Orca 48. On a Debian 13 machine the other stages have run there already.
trixie_stage() {
  # shellcheck source=../../tests/roots/roots.sh
  . "$root/tests/roots/roots.sh"
  if root_is_host trixie; then
    echo "trixie: this machine is Debian 13; the other stages ran on it"
    return 0
  fi
  local out=$root/build/trixie version piuparts_pid= piuparts_log
  version=$(sed -n 's/^project(quvenda VERSION \([^ )]*\).*/\1/p' "$root/CMakeLists.txt")
  mkdir -p "$out"
  trap root_leave EXIT
  step "trixie: root" root_enter trixie "$root/tests/roots/trixie.packages" || { root_leave; return; }
  step "trixie: every package bootstrap names exists" root_run bash -c \
    'scripts/bootstrap --list test | xargs apt-get install --simulate -qq >/dev/null'
  if step "trixie: source package, GCC 14, Qt 6.8, lintian" root_run \
      tests/release/trixie_package.sh "$root" "$out/package"; then
    # piuparts mostly waits on the archive and dpkg: beside the next steps.
    piuparts_log=$(mktemp)
    "$root/tests/release/piuparts.sh" "$out/package" trixie >"$piuparts_log" 2>&1 &
    piuparts_pid=$!
    step "trixie: Qt 6.8 suites (the package's tree)" root_run \
      tests/roots/ctest_all.sh "$out/package/quvenda-$version/obj-x86_64-linux-gnu" -j "$jobs"
  fi
  step "trixie: Qt 5.15 build" root_run bash -c \
    "cmake --preset linux-qt5 -B '$out/linux-qt5' >/dev/null && cmake --build '$out/linux-qt5' -j $jobs" &&
    step "trixie: Qt 5.15 suites" root_run tests/roots/ctest_all.sh "$out/linux-qt5" -j "$jobs"
  # The Windows program and its tests as the win64 stage built them (built
  # here when that stage did not run).
  if [ -f "$root/build/win64/shells/win32/quvenda.exe" ] || step "trixie: win64 build" configure_build win64; then
    step "trixie: the Windows program under wine 10" root_run \
      tests/roots/wine_tests.sh "$out/wineprefix" -j "$jobs"
  fi
  local deb
  deb=$(ls "$root"/build/dist/quvenda_*_amd64.deb "$root"/build/dist-debs/quvenda_*_amd64.deb 2>/dev/null | head -n1)
  if [ -n "$deb" ]; then
    step "trixie: the Debian 12 package installed, read by Orca 48" root_run \
      tests/roots/installed_orca.sh "$deb" "$out/orca-debian12-package.txt"
  fi
  root_leave
  trap - EXIT
  [ -z "$piuparts_pid" ] || step "trixie: its package, piuparts on Debian 13" rebuilt "$piuparts_pid" "$piuparts_log"
}

trixie_stage
