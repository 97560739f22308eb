# Every libFuzzer target (clang), a short run each from its seeds.
fuzz_seconds=${QUVENDA_FUZZ_SECONDS:-15}

# One target from its seeds (a target without seeds of its own starts from
# an empty corpus), into a fresh corpus that is thrown away.
fuzz_target() {
  local target=$1 corpus seeds=() status=0
  corpus=$(mktemp -d)
  [ -d "$root/fuzz/seeds/$(basename "$target")" ] && seeds=("$root/fuzz/seeds/$(basename "$target")")
  echo "--- $(basename "$target"): ${fuzz_seconds}s"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$corpus" \
    "${seeds[@]+"${seeds[@]}"}" >"$corpus.log" 2>&1 || status=1
  tail -n 12 "$corpus.log"
  rm -rf "$corpus" "$corpus.log"
  return $status
}

# The targets run $jobs at a time, one a core, each for its whole time; their
# reports are printed in order.
fuzz_smoke() {
  local targets=() target status=0 i out
  for target in build/fuzz/fuzz/fuzz_*; do [ -x "$target" ] && targets+=("$target"); done
  out=$(mktemp -d)
  for ((i = 0; i < ${#targets[@]}; i += jobs)); do
    local pids=()
    for target in "${targets[@]:i:jobs}"; do
      fuzz_target "$target" >"$out/$(basename "$target")" 2>&1 &
      pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  done
  for target in "${targets[@]}"; do cat "$out/$(basename "$target")"; done
  rm -rf "$out"
  return $status
}

step "fuzz: build" configure_build fuzz &&
  step "fuzz: smoke runs" fuzz_smoke
