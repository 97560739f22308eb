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
runs=${QUVENDA_BENCH_RUNS:-40}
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

Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp -noreset >"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d bench /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v bench /t REG_SZ /d 1366x768 /f >/dev/null 2>&1
wineserver -p
wine explorer /desktop=bench,1366x768 >/dev/null 2>&1 &
desktop_pid=$!
sleep 2

hyperfine --warmup 5 --runs "$runs" -N --export-json "$work/startup.json" \
  -n quvenda_startbench "wine $bench_exe" \
  -n quvenda_minimal "wine $minimal_exe"

python3 - "$work/startup.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
q, m = results["quvenda_startbench"], results["quvenda_minimal"]
print(f"quvenda_startbench: mean {q['mean']*1000:.1f} ms, median {q['median']*1000:.1f} ms")
print(f"quvenda_minimal:    mean {m['mean']*1000:.1f} ms, median {m['median']*1000:.1f} ms")
print(f"ratio (mean):   {q['mean']/m['mean']:.3f}")
print(f"ratio (median): {q['median']/m['median']:.3f}")
PY
