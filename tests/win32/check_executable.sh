#!/usr/bin/env bash
# Checks what quvenda.exe carries, without running it: the subsystem, the
# hardening flags, imports from system DLLs only, and the resources (icon
# group, version, manifest for this very processor architecture).
#
#   check_executable.sh EXE OBJDUMP WINDRES amd64|x86
set -uo pipefail
exe=$1 objdump=$2 windres=$3 arch=$4
failed=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok    $1"; else echo "FAIL  $1"; failed=1; fi
}

headers=$("$objdump" -p "$exe")
resources=$("$windres" -i "$exe" -O rc 2>/dev/null)
characteristics=$((16#$(awk '/^DllCharacteristics/ {print $2}' <<<"$headers")))

check "GUI subsystem" grep -q 'Subsystem.*(Windows GUI)' <<<"$headers"
check "DYNAMIC_BASE" test $((characteristics & 0x40)) -ne 0
check "NX_COMPAT" test $((characteristics & 0x100)) -ne 0
if [ "$arch" = amd64 ]; then
  check "HIGH_ENTROPY_VA" test $((characteristics & 0x20)) -ne 0
fi
check "relocations for DYNAMIC_BASE" grep -q 'Base Relocation Directory \[.reloc\]' <<<"$headers"
imports=$(awk '/DLL Name:/ {print toupper($3)}' <<<"$headers" | sort -u | tr '\n' ' ')
echo "      imports: $imports"
check "imports only system DLLs" test -z "$(tr ' ' '\n' <<<"$imports" |
  grep -vxE 'KERNEL32.DLL|USER32.DLL|GDI32.DLL|MSVCRT.DLL|')"

check "icon group DEFAULT_ICON" grep -q 'Name: "DEFAULT_ICON"' <<<"$resources"
check "a 48 x 48 icon image of 32 bits" \
  grep -qE '^  0x28L *, 0x30L *, 0x60L *, 0x200001L' <<<"$resources"
check "version 1.0.0.0" grep -q 'FILEVERSION 1, 0, 0, 0' <<<"$resources"
check "product version 1.0.0.0" grep -q 'PRODUCTVERSION 1, 0, 0, 0' <<<"$resources"
check "product name Quvenda" grep -q 'VALUE "ProductName", "Quvenda"' <<<"$resources"
manifest=$(awk '/RT_MANIFEST/,/^END/' <<<"$resources")
check "a manifest with id 1" grep -q '^1 24 /\* RT_MANIFEST \*/' <<<"$resources"
check "common controls 6.0.0.0" grep -q 'Microsoft.Windows.Common-Controls"" version=""6.0.0.0' <<<"$manifest"
check "manifest architecture $arch" test "$(grep -o 'processorArchitecture=""[a-z0-9]*""' <<<"$manifest" |
  sort -u)" = "processorArchitecture=\"\"$arch\"\""
check "no execution level" bash -c '! grep -qi requestedExecutionLevel <<<"$0"' "$manifest"
check "no DPI awareness" bash -c '! grep -qi dpiAware <<<"$0"' "$manifest"
exit $failed
