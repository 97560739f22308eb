# shellcheck shell=bash
# Sourced by the tests that run in a Debian root of their own (mmdebstrap from
# Debian's packages) rather than on the machine that runs them: another
# release's compilers, Qt, Orca and wine, and the packages installed and
# purged where they cannot touch the machine's own system.
#
# A root is made once per suite and package list and kept in the project's
# cache folder; a later run finds it there and downloads nothing. Every use
# of a root is an overlay over it, thrown away afterwards, so the kept root
# stays as it was made and two runs can use it at once.
#
#   root_path SUITE LISTFILE     the kept root (made when missing), on stdout
#   root_minimal SUITE           a minimal root (a folder), for piuparts
#   root_enter SUITE LISTFILE    an overlay of it, with /proc, /sys, /dev, /tmp
#                                and this project (at its own path) inside;
#                                sets root_dir; root_leave undoes it
#   root_run CMD...              CMD in the entered root, as root, in the
#                                project's folder

roots_cache=${QUVENDA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quvenda}/roots
roots_project=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
roots_mirror=${QUVENDA_MIRROR:-http://deb.debian.org/debian}
roots_security=${QUVENDA_SECURITY_MIRROR:-http://deb.debian.org/debian-security}

# The sources a root of SUITE is made from, one line each.
# root_is_host SUITE: this machine itself runs SUITE (a root of it adds nothing).
root_is_host() {
  grep -qx "VERSION_CODENAME=$1" /etc/os-release 2>/dev/null
}

# package_suites: the Debian releases a package built on this machine
# installs on: this machine's own and each later one. A package built on
# Debian 12 depends on its Qt 6.4 and installs on Debian 13 as well (t64
# packages provide the old names); one built on Debian 13 depends on Qt 6.8,
# which Debian 12 does not have.
package_suites() {
  local suites=(bookworm trixie) i
  for i in "${!suites[@]}"; do
    if root_is_host "${suites[$i]}"; then
      echo "${suites[@]:$i}"
      return
    fi
  done
  echo "${suites[@]}"
}

root_sources() {
  echo "deb $roots_mirror $1 main"
  echo "deb $roots_mirror $1-updates main"
  echo "deb $roots_security $1-security main"
}

# The packages of LISTFILE, one per line, without comments and blank lines.
root_packages() {
  sed 's/#.*//' "$1" | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u
}

# root_make DIR SUITE PACKAGE... : mmdebstrap into DIR, its package
# lists kept (the tests ask apt about packages the root does not have).
root_make() {
  local dir=$1 suite=$2
  shift 2
  local include=
  [ $# -eq 0 ] || include=--include=$(IFS=,; echo "$*")
  local sources=()
  mapfile -t sources < <(root_sources "$suite")
  echo "roots: making a $suite root ($# packages) in $dir" >&2
  mmdebstrap --quiet --variant=apt --architectures=amd64,arm64 \
    --skip=cleanup/apt/lists ${include:+"$include"} \
    --customize-hook='rm -f "$1"/etc/machine-id; echo "quvenda-test-root" >"$1"/etc/hostname' \
    "$suite" "$dir" "${sources[@]}" >&2
}

# What a kept root is made from; a change to any of it makes a new one.
root_key() {  # root_key SUITE LISTFILE
  { echo "format 1"; root_sources "$1"; root_packages "$2"; } | sha256sum | cut -c1-16
}

# root_kept DIR COMMAND...: DIR as COMMAND makes it (COMMAND DIR.new), unless
# it is kept already; one maker at a time across runs.
root_kept() {
  local dir=$1
  shift
  mkdir -p "$roots_cache"
  (
    flock 9
    [ ! -f "$dir/.complete" ] || exit 0
    rm -rf "$dir.new"
    "$@" "$dir.new" && touch "$dir.new/.complete" || { rm -rf "$dir.new"; exit 1; }
    mv "$dir.new" "$dir"
  ) 9>"$roots_cache/.lock"
}

make_full() {  # make_full SUITE LIST DIR: the suite with the list's packages
  local packages=() old
  mapfile -t packages < <(root_packages "$2")
  root_make "$3" "$1" "${packages[@]}" || return 1
  # Roots of the same suite from an older package list are not wanted again.
  for old in "$roots_cache/$1"-*; do
    [ "$old" = "$3" ] || [ ! -d "$old" ] || [[ $old == *-minbase-* ]] || rm -rf "$old"
  done
}

root_path() {
  local suite=$1 list=$2 dir
  dir=$roots_cache/$suite-$(root_key "$suite" "$list")
  root_kept "$dir" make_full "$suite" "$list" || return 1
  echo "$dir"
}

root_minimal() {
  local suite=$1 dir
  dir=$roots_cache/$suite-minbase-$({ echo "format 1 minbase"; root_sources "$suite"; } | sha256sum | cut -c1-16)
  root_kept "$dir" root_make_minimal "$suite" || return 1
  echo "$dir"
}

root_make_minimal() {  # root_make_minimal SUITE DIR: as piuparts would make it
  local sources=()
  mapfile -t sources < <(root_sources "$1")
  echo "roots: making a minimal $1 root in $2" >&2
  mmdebstrap --quiet --variant=minbase "$1" "$2" "${sources[@]}" >&2
}

root_dir=
root_work=
root_mounts=()

root_enter() {
  local suite=$1 list=$2 lower
  lower=$(root_path "$suite" "$list") || return 1
  root_work=$(mktemp -d "${TMPDIR:-/tmp}/quvenda-root.XXXXXX")
  mkdir -p "$root_work/upper" "$root_work/work" "$root_work/merged"
  root_dir=$root_work/merged
  mount -t overlay overlay \
    -o "lowerdir=$lower,upperdir=$root_work/upper,workdir=$root_work/work" "$root_dir" || return 1
  root_mounts=("$root_dir")
  local path
  # /tmp is the machine's own, so that X servers in the root see the host's
  # display locks and take other numbers (the two share abstract sockets).
  for path in /proc /sys /dev /dev/pts /dev/shm /tmp "$roots_project"; do
    mkdir -p "$root_dir$path"
    mount --bind "$path" "$root_dir$path" || return 1
    root_mounts+=("$root_dir$path")
  done
}

root_leave() {
  local i
  for ((i = ${#root_mounts[@]} - 1; i >= 0; i--)); do
    umount -l "${root_mounts[$i]}" 2>/dev/null || true
  done
  root_mounts=()
  # Never a removal through a mount that is still there: it would reach the
  # machine's /tmp or the project itself.
  if [ -n "$root_work" ] && ! grep -qF " $root_work/" /proc/mounts; then
    rm -rf "$root_work"
  fi
  root_work=
  root_dir=
}

root_run() {
  chroot "$root_dir" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb \
    ${QUVENDA_ROOT_ENV[@]+"${QUVENDA_ROOT_ENV[@]}"} \
    /bin/bash -c 'cd "$1" && shift && exec "$@"' _ "$roots_project" "$@"
}
