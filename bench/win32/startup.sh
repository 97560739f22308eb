#!/usr/bin/env bash
# Start-up time of the Windows program under wine: process start to the
# window shown and painted once, for quvenda_startbench.exe (the real window,
# closing itself after its first paint) against quvenda_minimal.exe (the same
# eleven controls and nothing else), measured in the same run with hyperfine.
#
#   bench/win32/startup.sh [BUILD_DIR]     default build/win64
#
# Runs on an Xvfb display of its own, in a wine prefix of its own whose
# programs all open in one virtual desktop (no window manager: without a
# desktop wine waits about 2 s whenever a window is destroyed). The X server,
# the wineserver and the desktop stay up for the whole run.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/win64}")
runs=${QUVENDA_BENCH_RUNS:-5}  # per program and round
bench_exe=$build/shells/win32/quvenda_startbench.exe
minimal_exe=$build/bench/win32/quvenda_minimal.exe
for exe in "$bench_exe" "$minimal_exe"; do
  [ -f "$exe" ] || { echo "startup.sh: $exe is missing; build the win64 preset" >&2; exit 1; }
done

export WINEPREFIX=${QUVENDA_BENCH_PREFIX:-$root/build/wineprefix-bench}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

work=$(mktemp -d)
xvfb_pid= desktop_pid=
cleanup() {
  [ -n "$desktop_pid" ] && kill "$desktop_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../../tests/x11.sh
. "$root/tests/x11.sh"
start_display "$work" startup

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d bench /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v bench /t REG_SZ /d 1366x768 /f >/dev/null 2>&1
wineserver -p 2>/dev/null || true  # already up from the reg commands: keep it up
wine explorer /desktop=bench,1366x768 >/dev/null 2>&1 &
desktop_pid=$!
sleep 2

# Rounds alternate the two programs, so that a change of load on the machine
# during the run weighs on both alike.
rounds=${QUVENDA_BENCH_ROUNDS:-8}
for round in $(seq "$rounds"); do
  hyperfine --warmup 2 --runs "$runs" -N --style none --export-json "$work/round$round.json" \
    -n quvenda_startbench "wine $bench_exe" \
    -n quvenda_minimal "wine $minimal_exe" >/dev/null 2>&1
done

python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
times = {"quvenda_startbench": [], "quvenda_minimal": []}
for r in range(1, rounds + 1):
    for result in json.load(open(f"{work}/round{r}.json"))["results"]:
        times[result["command"]].extend(result["times"])
for name, t in times.items():
    print(f"{name:19} runs {len(t):3}  min {min(t)*1000:6.1f} ms  median {statistics.median(t)*1000:6.1f} ms"
          f"  mean {statistics.mean(t)*1000:6.1f} ms")
q, m = times["quvenda_startbench"], times["quvenda_minimal"]
print(f"ratio of medians:  {statistics.median(q)/statistics.median(m):.3f}")
print(f"ratio of minimums: {min(q)/min(m):.3f}")
PY
