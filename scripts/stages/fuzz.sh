# Every libFuzzer target (clang), a short run each from its seeds.
fuzz_seconds=${QUVENDA_FUZZ_SECONDS:-15}

fuzz_smoke() {
  local dir=build/fuzz/fuzz status=0 target
  for target in "$dir"/fuzz_*; do
    [ -x "$target" ] || continue
    local corpus seeds=()
    corpus=$(mktemp -d)
    # A target without seeds of its own starts from an empty corpus.
    [ -d "$root/fuzz/seeds/$(basename "$target")" ] && seeds=("$root/fuzz/seeds/$(basename "$target")")
    echo "--- $(basename "$target"): ${fuzz_seconds}s"
    if ! "$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$corpus" \
        "${seeds[@]+"${seeds[@]}"}" 2>&1 | tail -n 12; then
      status=1
    fi
    rm -rf "$corpus"
  done
  return $status
}

step "fuzz: build" configure_build fuzz &&
  step "fuzz: smoke runs" fuzz_smoke
