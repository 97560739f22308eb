# What every stage of scripts/test shares: counting and timing its steps, and
# building a CMake preset. Sourced by scripts/test; $root is the project.

failed=()
passed=()
jobs=${QUVENDA_JOBS:-$(nproc)}

step() {  # step NAME COMMAND...: runs it, and counts and times it
  local name=$1 start=$SECONDS
  shift
  echo
  echo "=== $name"
  if "$@"; then
    passed+=("$name ($((SECONDS - start)) s)")
  else
    echo "=== FAILED: $name"
    failed+=("$name ($((SECONDS - start)) s)")
    return 1  # so that a stage's later steps, chained with &&, do not run
  fi
}

configure_build() {  # configure_build PRESET [TARGET...]
  local preset=$1 targets=()
  shift
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" "${targets[@]+"${targets[@]}"}"
}

preset_stage() {  # preset_stage PRESET: build a native preset, run its tests
  step "$1: build" configure_build "$1" &&
    step "$1: tests" ctest --preset "$1" -j "$jobs"
}

rebuilt() {  # rebuilt PID LOG: a background check's verdict, once it has ended
  local status=0
  wait "$1" || status=$?
  cat "$2"
  rm -f "$2"
  return $status
}

# The Debian roots of the trixie and release stages (tests/roots) are made,
# where they are not kept already, while the first stages build: making one
# mostly waits on the network and on dpkg. The stages that use them wait for
# them (roots.sh locks the cache while it makes one).
make_roots_meanwhile() {  # make_roots_meanwhile STAGE...
  local stages=" $* "
  case $stages in
    *" trixie "* | *" release "*) ;;
    *) return 0 ;;
  esac
  mkdir -p "$root/build"
  (
    # shellcheck source=../../tests/roots/roots.sh
    . "$root/tests/roots/roots.sh"
    if [[ $stages == *" trixie "* ]] && ! root_is_host trixie; then
      root_path trixie "$root/tests/roots/trixie.packages"
    fi
    if [[ $stages == *" release "* ]]; then
      for suite in $(package_suites); do
        root_minimal "$suite" && root_path "$suite" "$root/tests/roots/$suite.packages" || break
      done
    fi
  ) >"$root/build/roots.log" 2>&1 &
}
