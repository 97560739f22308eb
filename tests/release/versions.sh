#!/usr/bin/env bash
# One release version: project(quvenda VERSION ...) in the top CMakeLists.txt
# and the latest entry of debian/changelog must say the same; a Debian
# package of another version than the program's window title would mislead.
#
#   versions.sh SOURCE_DIR
set -uo pipefail
src=$1
project=$(sed -n 's/^project(quvenda VERSION \([^ )]*\).*/\1/p' "$src/CMakeLists.txt")
changelog=$(dpkg-parsechangelog -l "$src/debian/changelog" -SVersion 2>/dev/null ||
  sed -n '1s/^quvenda (\([^)]*\)).*/\1/p' "$src/debian/changelog")
if [ -z "$project" ] || [ "$project" != "$changelog" ]; then
  echo "versions: CMakeLists.txt has '$project', debian/changelog '$changelog'" >&2
  exit 1
fi
echo "versions: $project in CMakeLists.txt and debian/changelog"
