#!/usr/bin/env bash
# The Windows artefacts used as a user would, under wine: the x64 MSI
# installs per machine, its program starts from the installed path and closes
# on Esc, Add/Remove Programs shows it, a newer build replaces it, an older
# one is refused, and uninstalling leaves nothing behind; the x86 MSI of the
# same version replaces the x64 one (its program is not run: only 64-bit
# programs run here); the x64 zip, unpacked into a fresh folder, runs too.
#
#   windows_wine.sh DIST
set -uo pipefail
. "$(dirname "$0")/common.sh"
dist=$(realpath "$1")

version=$(release_version win64)
title=Quvenda$version  # the release version is the one in the window title
msi=$(artefact "$dist" msi x64)
zip=$(artefact "$dist" zip x64)
[ -n "$msi" ] && [ -n "$zip" ] || { echo "windows_wine: no x64 MSI or zip in $dist" >&2; exit 1; }

build_helper || exit 1
release_wine
wine_wait=30
wine_session windows_wine || exit 1

# A build of the same program as the next version, for the upgrade.
newer=1.02
QUVENDA_DIST=$work/newer QUVENDA_ARTEFACTS=msi-x64 QUVENDA_PACKAGE_VERSION=$newer \
  "$root/scripts/release" >"$work/newer.log" 2>&1 || { cat "$work/newer.log"; exit 1; }
newer_msi=$(artefact "$work/newer" msi x64)

product_code() { cmake -DVERSION="$1" -DARCH=x64 -P "$root/packaging/windows/product-code.cmake"; }
code=$(product_code "$version")
newer_code=$(product_code "$newer")

c=$WINEPREFIX/drive_c
folder="$c/Program Files/Quvenda"
# Windows puts a per-machine package's shortcut in the all-users Start menu;
# wine 8 puts it in the installing user's.
shortcuts=("$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quvenda.lnk"
  "$c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quvenda.lnk")
shortcut_points_at_program() {
  local s
  for s in "${shortcuts[@]}"; do grep -qa 'Quvenda\\quvenda.exe' "$s" 2>/dev/null && return 0; done
  return 1
}
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

msiexec() { wine msiexec "$@" >>"$work/msiexec.out" 2>&1; local s=$?; wineserver -w; return $s; }
# A 32-bit package writes into the 32-bit view of the registry: both views
# are looked at.
reg_value() {  # reg_value KEY NAME [32|64]: the value's data, or nothing
  wine reg query "$1" /v "$2" /reg:"${3:-64}" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
has_key() { wine reg query "$1" /reg:64 >/dev/null 2>&1 || wine reg query "$1" /reg:32 >/dev/null 2>&1; }
# Add/Remove Programs entries named Quvenda, one ProductCode a line.
arp_entries() {
  local view
  for view in 64 32; do
    wine reg query "$uninstall" /reg:$view 2>/dev/null | tr -d '\r' | grep -o '{[0-9A-F-]*}$' |
      while read -r key; do
        [ "$(reg_value "$uninstall\\$key" DisplayName $view)" = Quvenda ] && echo "$key"
      done
  done
}
same() { cmp -s "$1" "$2"; }
installed_version() { grep -q "Quvenda $1 " "$folder/README.txt"; }
# Anything of Quvenda's in the prefix: files (the program, the shortcut, the
# cached icon and package) and registry entries.
leftovers() {
  find "$c" -iname '*quvenda*' 2>/dev/null
  grep -il quvenda "$WINEPREFIX"/*.reg 2>/dev/null
}
nothing_left() {
  [ -z "$(leftovers)" ] && [ -z "$(arp_entries)" ] && ! has_key 'HKLM\Software\Quvenda'
}

# A run that stopped half-way may have left an installation behind.
for arch in x64 x86; do
  for v in "$newer" "$version"; do
    msiexec /x "$(cmake -DVERSION="$v" -DARCH=$arch -P "$root/packaging/windows/product-code.cmake")" /qn
  done
done
check "the prefix starts without Quvenda" nothing_left

echo "--- install $(basename "$msi")"
check "msiexec /i /qn succeeds" msiexec /i "$(dos "$msi")" /qn
unzip -q -o "$zip" -d "$work/zip"
check "the program is in Program Files\\Quvenda, the same as in the zip" \
  same "$folder/quvenda.exe" "$work/zip/quvenda.exe"
for file in LICENSE.txt THIRD-PARTY-NOTICES.txt README.txt; do
  check "$file is installed beside it" same "$folder/$file" "$work/zip/$file"
done
check "a Start-menu shortcut points at the installed program" shortcut_points_at_program
check "the shortcut's registry value is there" has_key 'HKLM\Software\Quvenda'
key="$uninstall\\$code"
check "Add/Remove Programs: name Quvenda" test "$(reg_value "$key" DisplayName)" = Quvenda
check "Add/Remove Programs: version $version" test "$(reg_value "$key" DisplayVersion)" = "$version"
check "Add/Remove Programs: publisher" \
  test "$(reg_value "$key" Publisher)" = "The Quvenda developers"
# Windows Installer keeps the ARPPRODUCTICON in its cache and names it as
# DisplayIcon (Windows) or as the product's ProductIcon (wine 8).
product_icon() {
  local icon
  icon=$(reg_value "$key" DisplayIcon)
  [ -n "$icon" ] || icon=$(wine reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null |
    tr -d '\r' | grep -F "$code" | awk '$1 == "ProductIcon" { $1 = ""; $2 = ""; sub(/^ +/, ""); print }')
  [ -n "$icon" ] && same "$(winepath -u "$icon" 2>/dev/null)" "$root/shells/win32/resources/quvenda.ico"
}
check "Add/Remove Programs: the program's icon" product_icon
echo "      $(wine reg query "$key" 2>/dev/null | tr -d '\r' | grep -E 'Display|Publisher' | tr -s ' ' | paste -sd';')"
check "the installed program shows \"$title\" and exits 0 on Esc" \
  start_and_close 'C:\Program Files\Quvenda\quvenda.exe' "$title"

echo "--- upgrade to $newer"
check "installing $newer succeeds" msiexec /i "$(dos "$newer_msi")" /qn
check "one Add/Remove entry, the new one" test "$(arp_entries)" = "$newer_code"
check "Add/Remove Programs: version $newer" \
  test "$(reg_value "$uninstall\\$newer_code" DisplayVersion)" = "$newer"
check "the installed files are the new version's" installed_version "$newer"
check "the program is still there" test -f "$folder/quvenda.exe"

echo "--- downgrade to $version"
check "installing $version over $newer is refused" bash -c '! "$@"' _ \
  wine msiexec /i "$(dos "$msi")" /qn /l*v "$(dos "$work/downgrade.log")"
wineserver -w
# The refusal is the launch condition that carries the downgrade message,
# before anything was removed or copied.
check "the launch condition on the newer version stops it, before any file action" bash -c '
  grep -aq "WIX_DOWNGRADE_DETECTED = {" "$1" && grep -aq "Action start .*: LaunchConditions" "$1" &&
  ! grep -aqE "Action start .*: (RemoveExistingProducts|RemoveFiles|InstallFiles)" "$1"' _ \
  "$work/downgrade.log"
check "$newer stays installed" test "$(arp_entries)" = "$newer_code"
check "its files stay" installed_version "$newer"

echo "--- uninstall"
check "msiexec /x /qn succeeds" msiexec /x "$(dos "$newer_msi")" /qn
check "no file, folder, shortcut, registry key or Add/Remove entry is left" nothing_left
leftovers | sed 's/^/      left: /'

# Installing is not running: the 32-bit MSI installs here too. One Quvenda per
# machine: the other architecture of the same version takes the place of the
# installed one.
msi86=$(artefact "$dist" msi x86)
zip86=$(artefact "$dist" zip x86)
if [ -n "$msi86" ] && [ -n "$zip86" ]; then
  echo "--- $(basename "$msi86") over $(basename "$msi")"
  code86=$(cmake -DVERSION="$version" -DARCH=x86 -P "$root/packaging/windows/product-code.cmake")
  check "the x64 installer installs again" msiexec /i "$(dos "$msi")" /qn
  check "the x86 installer of the same version installs over it" msiexec /i "$(dos "$msi86")" /qn
  check "one Add/Remove entry, the x86 one" test "$(arp_entries)" = "$code86"
  unzip -q -o "$zip86" -d "$work/zip86"
  check "the 32-bit program is in Program Files (x86)\\Quvenda" \
    same "$c/Program Files (x86)/Quvenda/quvenda.exe" "$work/zip86/quvenda.exe"
  check "the 64-bit one is gone" test ! -e "$folder"
  check "msiexec /x of the x86 installer succeeds" msiexec /x "$(dos "$msi86")" /qn
  check "nothing is left" nothing_left
  leftovers | sed 's/^/      left: /'
fi

echo "--- zip"
fresh=$work/fresh
mkdir -p "$fresh"
unzip -q "$zip" -d "$fresh"
check "the zip holds the program, the licence, the notices and the read-me only" \
  test "$(cd "$fresh" && find . -type f | sort | tr '\n' ' ')" = \
  "./LICENSE.txt ./README.txt ./THIRD-PARTY-NOTICES.txt ./quvenda.exe "
check "the unpacked program shows \"$title\" and exits 0 on Esc" \
  start_and_close "$(dos "$fresh/quvenda.exe")" "$title"

finish
