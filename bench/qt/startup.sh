#!/usr/bin/env bash
# Start-up time and peak memory of the Linux program against the plainest Qt
# Widgets program with the same widgets, and against the desktop calculators
# that happen to be installed, all in one run on one Xvfb that stays up (and
# keeps a client connected) for the whole run.
#
#   bench/qt/startup.sh [BUILD_DIR]     (default build/linux)
#
# Needs: Xvfb, hyperfine, xprop; the calculators are optional:
#   apt-get install galculator speedcrunch qalculate-gtk gnome-calculator
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/linux}
bench=$build/bench/qt
runs=${QUVENDA_BENCH_RUNS:-40}

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
# A bare Xvfb resets when its last client leaves; this client stays.
xprop -root -spy >/dev/null 2>&1 &
keeper=$!
trap 'kill "$keeper" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

median_rss() {  # median_rss COMMAND...: peak RSS in KiB, median of 9 runs
  local i
  for i in $(seq 9); do
    /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1
    cat "$work/rss"
  done | sort -n | sed -n 5p
}
medians() {  # medians JSON: each command's median time and its ratio to the first
  python3 -c '
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["median"]
for r in results:
    print("%-18s median %7.1f ms   min %7.1f ms   ratio to %s %.3f" % (
        r["command"], r["median"] * 1e3, r["min"] * 1e3, results[0]["command"], r["median"] / base))
' "$1"
}

echo "== start-up to first paint, whole process (quits after its first paint)"
hyperfine -N --warmup 5 --runs "$runs" --style basic --export-json "$work/paint.json" \
  -n plain-qt "$bench/bench_qt_startup_plain" \
  -n quvenda "$bench/bench_qt_startup"
medians "$work/paint.json"
echo
echo "== peak RSS (KiB, median of 9), same programs"
ours=$(median_rss "$bench/bench_qt_startup")
plain=$(median_rss "$bench/bench_qt_startup_plain")
echo "quvenda   $ours"
echo "plain-qt  $plain"
awk -v a="$ours" -v b="$plain" 'BEGIN { printf "ratio     %.3f\n", a / b }'

echo
echo "== start-up to first window mapped, whole process, with the desktop calculators"
commands=(-n plain-qt "$bench/bench_until_mapped $bench/bench_qt_startup_plain"
          -n quvenda "$bench/bench_until_mapped $build/shells/qt/quvenda")
rss_rows=("quvenda $bench/bench_until_mapped $build/shells/qt/quvenda"
          "plain-qt $bench/bench_until_mapped $bench/bench_qt_startup_plain")
for calc in galculator speedcrunch qalculate-gtk gnome-calculator; do
  if command -v "$calc" >/dev/null; then
    commands+=(-n "$calc" "$bench/bench_until_mapped $(command -v "$calc")")
    rss_rows+=("$calc $bench/bench_until_mapped $(command -v "$calc")")
  fi
done
hyperfine -N --warmup 2 --runs "$((runs / 2))" --style basic --export-json "$work/mapped.json" \
  "${commands[@]}"
medians "$work/mapped.json"
echo
echo "== peak RSS up to the first window (KiB, median of 9)"
for row in "${rss_rows[@]}"; do
  name=${row%% *}
  # shellcheck disable=SC2086
  printf '%-18s %s\n' "$name" "$(for i in $(seq 9); do ${row#* } 2>/dev/null; done | sort -n | sed -n 5p)"
done
