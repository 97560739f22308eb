#!/usr/bin/env bash
# The core's layers include only downwards: app/ nothing of ours but itself,
# calc/ app/, entry/ calc/ and app/; and none of them a Windows or Qt header.
# A header that reaches up makes a cycle that the build does not notice.
#
#   layers.sh SOURCE_ROOT
set -uo pipefail
root=$1
status=0
check() {  # check DIR ALLOWED_PREFIX...
  local dir=$1 line target ok prefix
  shift
  while IFS= read -r line; do
    target=$(sed -E 's/.*#include +"([^"]+)".*/\1/' <<<"${line#*:*:}")
    ok=0
    for prefix in "$@"; do [[ $target == "$prefix"/* ]] && ok=1; done
    if [ $ok -eq 0 ]; then
      echo "layers: $line reaches outside ${*/%//}" >&2
      status=1
    fi
  done < <(cd "$root" && grep -sHn '#include "' "$dir"/*.h "$dir"/*.cpp)
  if (cd "$root" && grep -sHn -E '#include <(windows|Q[A-Za-z]+|qt)' "$dir"/*.h "$dir"/*.cpp); then
    echo "layers: $dir includes a platform header" >&2
    status=1
  fi
}
check app app
check calc calc app
check entry entry calc app
[ $status -eq 0 ] && echo "layers: ok"
exit $status
