#!/usr/bin/env bash
# A process named orca that the screen-reader tests did not start, standing
# for an operator's own screen reader: started before those tests, it must
# still be running after them. (Orca's --replace, or anything else that ends
# processes by name, would end it.)
#
#   bystander.sh start DIR    starts it, its process id in DIR/pid
#   bystander.sh check DIR    passes if it still runs; then ends it
set -euo pipefail
dir=$2
case $1 in
  start)
    mkdir -p "$dir"
    cp /bin/sleep "$dir/orca"
    setsid "$dir/orca" 3600 </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/pid"
    echo "bystander: a process named orca runs as $!"
    ;;
  check)
    pid=$(cat "$dir/pid")
    name=$(cat "/proc/$pid/comm" 2>/dev/null || true)
    kill "$pid" 2>/dev/null || true
    if [ "$name" != orca ]; then
      echo "bystander: the process named orca ($pid) that the tests did not start has been ended" >&2
      exit 1
    fi
    echo "bystander: the other process named orca ($pid) still ran after the tests"
    ;;
  *)
    echo "usage: bystander.sh start|check DIR" >&2
    exit 2
    ;;
esac
