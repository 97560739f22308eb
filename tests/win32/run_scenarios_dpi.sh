#!/usr/bin/env bash
# Runs the scenario files through the test driver with the screen set to one
# DPI, in that DPI's own prefix (dpi_prefix.sh). Only the scenarios: the
# driver's other checks state the window's places at 96 DPI.
#
#   run_scenarios_dpi.sh DPI DRIVER.exe PROGRAM.exe FAILING_PROGRAM.exe [SCENARIO_FILE...]
#
# Every expectation of every scenario must hold; the exit status says so.
set -uo pipefail
dpi=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=wine_display.sh
. "$here/wine_display.sh"
# shellcheck source=dpi_prefix.sh
. "$here/dpi_prefix.sh"
dpi_prefix "$root" "$dpi" || exit 1

# The driver's trace mode runs the scenario files alone; its log still holds
# every check.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$here/run_driver.sh" "$1" "$2" "$3" --trace "$log" "${@:4}" || exit 1
tr -d '\r' <"$log" | grep -a '^FAIL'
read -r _ passed failed < <(tr -d '\r' <"$log" | grep '^RESULT ')
scenarios=$(tr -d '\r' <"$log" | grep -a '^SCENARIOS ' | tr -dc 0-9)
echo "run_scenarios_dpi: $dpi DPI, ${scenarios:-0} scenarios, ${passed:-0} checks passed, ${failed:-?} failed"
[ "${failed:-1}" -eq 0 ] && [ "${passed:-0}" -gt 0 ] && [ "${scenarios:-0}" -gt 0 ]
