#!/usr/bin/env bash
# ctest in TREE (further options passed on), where a test that skips counts
# as a failure: in the root every tool the suites need is installed, so a skip
# would only hide a check that did not run. Reads ctest's JUnit report, not
# its console output.
#
#   ctest_all.sh TREE [CTEST-OPTION...]
set -uo pipefail
tree=$1
shift
report=$(mktemp)
trap 'rm -f "$report"' EXIT
ctest --test-dir "$tree" --output-on-failure --no-tests=error --output-junit "$report" "$@"
status=$?
/usr/bin/python3 - "$report" <<'PY' || status=1
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
cases = list(root.iter("testcase"))
idle = [c.get("name") for c in cases
        if c.find("skipped") is not None or c.get("status") not in (None, "run", "fail")]
print("ctest_all: %d tests, %d skipped or not run%s"
      % (len(cases), len(idle), (": " + ", ".join(idle)) if idle else ""))
sys.exit(1 if idle or not cases else 0)
PY
exit $status
