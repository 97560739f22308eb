#!/usr/bin/env bash
# What `cmake --install` puts in place for the desktop: the program, a valid
# .desktop entry whose Exec and Icon name what is installed, and the hicolor
# icons, each of the size its folder promises.
#
#   install_layout.sh BUILD_DIR
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

fail() {
  echo "install_layout: $*" >&2
  exit 1
}

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
root=$dest/usr

[ -x "$root/bin/quvenda" ] || fail "no executable usr/bin/quvenda"
entry=$root/share/applications/quvenda.desktop
[ -f "$entry" ] || fail "no usr/share/applications/quvenda.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "quvenda.desktop does not validate"
fi
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Type)" = Application ] || fail "Type is '$(key Type)'"
[ -x "$root/bin/$(key Exec)" ] || fail "Exec=$(key Exec) is not an installed program"
icon=$(key Icon)

# Width and height from the PNG header (IHDR, big-endian, bytes 16 to 23).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*2^24+$2*2^16+$3*2^8+$4, $5*2^24+$6*2^16+$7*2^8+$8 }'; }
found=0
for dir in "$root"/share/icons/hicolor/*/apps; do
  size=$(basename "$(dirname "$dir")")
  file=$dir/$icon.png
  [ -f "$file" ] || fail "no $icon.png in hicolor/$size"
  [ "$(png_size "$file")" = "$size" ] || fail "hicolor/$size/apps/$icon.png is $(png_size "$file")"
  found=$((found + 1))
done
for size in 16x16 32x32 48x48; do
  [ -f "$root/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon"
done
echo "install_layout: ok ($found icon sizes)"
