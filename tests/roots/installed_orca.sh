#!/usr/bin/env bash
# Inside a root (tests/roots): a package installed as a user installs it, from
# what the root has (nothing is downloaded), and Orca reading a whole job on
# the installed /usr/bin/quvenda (tests/qt/orca.sh). The root is an overlay
# that is thrown away, so nothing is purged here.
#
#   installed_orca.sh DEB [TRANSCRIPT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
echo "installed_orca: $(basename "$deb") on Debian $(cat /etc/debian_version), $(orca --version 2>/dev/null)"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" |
  tail -n 2
"$here/../qt/orca.sh" /usr/bin/quvenda "${2:-}"
