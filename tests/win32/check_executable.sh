#!/usr/bin/env bash
# Checks what quvenda.exe carries, without running it: the subsystem, the
# oldest Windows it claims to run on, the hardening flags, its imports (system
# DLLs only, and only functions that the oldest supported Windows has), and
# the resources (icon group, version strings per language, manifest for this
# very processor architecture, the supported Windows versions and the display
# scale awareness), and with STRIP given, the size of the stripped program.
#
#   check_executable.sh EXE OBJDUMP WINDRES amd64|x86 [STRIP]
set -uo pipefail
exe=$1 objdump=$2 windres=$3 arch=$4 strip=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
failed=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok    $1"; else echo "FAIL  $1"; failed=1; fi
}

# The oldest Windows supported: Windows 7 SP1, version 6.1.
floor_major=6 floor_minor=1

headers=$("$objdump" -p "$exe")
resources=$("$windres" -i "$exe" -O rc 2>/dev/null)
characteristics=$((16#$(awk '/^DllCharacteristics/ {print $2}' <<<"$headers")))
header() { awk -v f="$1" '$1 == f {print $2}' <<<"$headers"; }

check "GUI subsystem" grep -q 'Subsystem.*(Windows GUI)' <<<"$headers"
for field in OSystem Subsystem; do
  version="$(header "Major${field}Version").$(header "Minor${field}Version")"
  check "PE ${field/OSystem/operating system} version $floor_major.$floor_minor (found $version)" \
    test "$version" = "$floor_major.$floor_minor"
done
check "DYNAMIC_BASE" test $((characteristics & 0x40)) -ne 0
check "NX_COMPAT" test $((characteristics & 0x100)) -ne 0
if [ "$arch" = amd64 ]; then
  check "HIGH_ENTROPY_VA" test $((characteristics & 0x20)) -ne 0
fi
check "relocations for DYNAMIC_BASE" grep -q 'Base Relocation Directory \[.reloc\]' <<<"$headers"

# Imports: "DLL FUNCTION" per line. A function imported by ordinal has no
# name and shows as "<none>", which no list allows. objdump lists them as
# "VMA<tab> HINT NAME" up to binutils 2.43 and as "VMA ORDINAL HINT NAME"
# from 2.44 on (ORDINAL "<none>" for an import by name).
imports=$(awk '/DLL Name:/ {dll = toupper($3); next} /^[A-Z]/ {dll = ""}
               dll == "" {next}
               /^\t[0-9a-f]+\t +[0-9]+ / {print dll, $3; next}
               /^\t[0-9a-f]+ +[^ ]/ {
                 print dll, ($2 == "<none>" ? $4 : "<none>")}' <<<"$headers" | sort -u)
dlls=$(awk '/DLL Name:/ {print toupper($3)}' <<<"$headers" | sort -u | tr '\n' ' ')
echo "      imports: $dlls($(grep -c . <<<"$imports") functions)"
# An objdump whose listing the lines above cannot read would leave nothing
# to compare with the list below.
check "imported functions read" test "$(grep -c . <<<"$imports")" -gt 20
check "imports only system DLLs" test -z "$(tr ' ' '\n' <<<"$dlls" |
  grep -vxE 'KERNEL32.DLL|USER32.DLL|GDI32.DLL|MSVCRT.DLL|OLEACC.DLL|OLE32.DLL|OLEAUT32.DLL|')"
# Each allowed function exists on the oldest supported Windows; a new import
# must be looked up and added to the list before it passes.
allowed=$(grep -vE '^(#|$)' "$here/allowed_imports.txt" | awk '{print toupper($1), $2}' | sort -u)
unlisted=$(comm -23 <(printf '%s\n' "$imports") <(printf '%s\n' "$allowed"))
if [ -n "$unlisted" ]; then sed 's/^/      not allowed: /' <<<"$unlisted"; fi
check "every imported function is on the allowed list" test -z "$unlisted"

check "icon group DEFAULT_ICON" grep -q 'Name: "DEFAULT_ICON"' <<<"$resources"
check "a 48 x 48 icon image of 32 bits" \
  grep -qE '^  0x28L *, 0x30L *, 0x60L *, 0x200001L' <<<"$resources"
check "version 1.0.0.0" grep -q 'FILEVERSION 1, 0, 0, 0' <<<"$resources"
check "product version 1.0.0.0" grep -q 'PRODUCTVERSION 1, 0, 0, 0' <<<"$resources"

# Version strings, as Explorer's Properties dialog reads them. windres writes
# characters beyond ASCII as \xHHHH (UTF-16) and \OOO escapes: decoded here,
# so that a wrong code page for the .rc shows up as a wrong string.
strings=$(awk '/BLOCK "StringFileInfo"/,/BLOCK "VarFileInfo"/' <<<"$resources" |
  perl -CS -pe 's/\\x([0-9a-fA-F]{4})/chr(hex($1))/ge; s/\\([0-7]{3})/chr(oct($1))/ge; s/, L"/, "/')
block() { awk -v b="BLOCK \"$1\"" '$0 ~ b {on = 1; next} on && /^    END/ {on = 0} on' <<<"$strings"; }
check_block() {  # check_block BLOCK LANGUAGE NAME VALUE NAME VALUE ...
  local id=$1 language=$2 text
  text=$(block "$id")
  shift 2
  check "version block $id ($language)" test -n "$text"
  while [ $# -gt 0 ]; do
    check "$language $1: $2" grep -qF "VALUE \"$1\", \"$2\"" <<<"$text"
    shift 2
  done
}
common=(FileVersion 1.0.0.0 ProductVersion 1.0.0.0 ProductName Quvenda
        InternalName quvenda OriginalFilename quvenda.exe)
check_block 080404b0 "Simplified Chinese" "${common[@]}" \
  CompanyName "Quvenda 开发者" \
  FileDescription "Quvenda 充值赠送有效费率核算" \
  LegalCopyright "版权所有 © 2026 The Quvenda developers"
check_block 040904b0 English "${common[@]}" \
  CompanyName "The Quvenda developers" \
  FileDescription "Quvenda top-up rate calculator" \
  LegalCopyright "Copyright © 2026 The Quvenda developers"
check "translations: Simplified Chinese and English, both Unicode" \
  grep -qE 'VALUE "Translation", 0x0?804, 1200, 0x0?409, 1200' <<<"$resources"

manifest=$(awk '/RT_MANIFEST/,/^END/' <<<"$resources")
check "a manifest with id 1" grep -q '^1 24 /\* RT_MANIFEST \*/' <<<"$resources"
check "common controls 6.0.0.0" grep -q 'Microsoft.Windows.Common-Controls"" version=""6.0.0.0' <<<"$manifest"
check "manifest architecture $arch" test "$(grep -o 'processorArchitecture=""[a-z0-9]*""' <<<"$manifest" |
  sort -u)" = "processorArchitecture=\"\"$arch\"\""
for os in "7 35138b9a-5d96-4fbd-8e2d-a2440225f93a" "8 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38" \
          "8.1 1f676c76-80e1-4239-95bb-83d0f6d0da78" "10/11 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"; do
  check "supported OS: Windows ${os%% *}" grep -qi "supportedOS Id=\"\"{${os#* }}\"\"" <<<"$manifest"
done
check "no execution level" bash -c '! grep -qi requestedExecutionLevel <<<"$0"' "$manifest"
# Per-monitor aware: version 2 and then 1 for Windows 10 and 11, and
# "true/pm" for the Windows before (7 and 8 read it as system aware).
check "dpiAware true/pm" grep -q '<dpiAware xmlns=""http://schemas.microsoft.com/SMI/2005/WindowsSettings"">true/pm</dpiAware>' <<<"$manifest"
check "dpiAwareness PerMonitorV2, PerMonitor" grep -q '<dpiAwareness xmlns=""http://schemas.microsoft.com/SMI/2016/WindowsSettings"">PerMonitorV2, PerMonitor</dpiAwareness>' <<<"$manifest"
check "both inside windowsSettings of asm.v3" bash -c 'tr -d "\n" <<<"$0" | grep -q "urn:schemas-microsoft-com:asm.v3\"\">.*<windowsSettings>.*dpiAware.*dpiAwareness.*</windowsSettings>"' "$manifest"

# Lean: most of a statically linked C++ runtime is never called by this
# program and has no business in it. Limits for the stripped program.
if [ -n "$strip" ]; then
  stripped=$(mktemp)
  "$strip" -o "$stripped" "$exe"
  size=$(stat -c %s "$stripped")
  rm -f "$stripped"
  case $arch in amd64) limit=204800 ;; *) limit=245760 ;; esac
  check "stripped size $size bytes is at most $((limit / 1024)) KB" test "$size" -le "$limit"
fi
exit $failed
