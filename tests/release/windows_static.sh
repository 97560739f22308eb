#!/usr/bin/env bash
# What the Windows artefacts of both architectures hold, checked without
# running anything (32-bit Windows programs cannot run here): the shipped
# program is the preset's quvenda.exe, stripped, for the right machine, with
# system imports only and a manifest for its architecture; the zip and the
# MSI hold the same four files; the notices cover the runtime parts that are
# really linked in; the text files show well in Notepad; the MSI's platform,
# version and install folder; SHA256SUMS.
#
#   windows_static.sh DIST
set -uo pipefail
. "$(dirname "$0")/common.sh"
dist=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for arch in x64 x86; do
  case $arch in
    x64) preset=win64 triple=x86_64-w64-mingw32 format=pei-x86-64 manifest=amd64
      platform=x64 folder=ProgramFiles64Folder ;;
    x86) preset=win32 triple=i686-w64-mingw32 format=pei-i386 manifest=x86
      platform=Intel folder=ProgramFilesFolder ;;
  esac
  version=$(release_version "$preset")
  zip=$(artefact "$dist" zip "$arch")
  msi=$(artefact "$dist" msi "$arch")
  echo "--- $arch: $(basename "$zip"), $(basename "$msi")"
  check "$arch: the artefacts are named with the release version $version" \
    test "$(basename "$zip") $(basename "$msi")" = \
    "quvenda-$version-windows-$arch.zip quvenda-$version-windows-$arch.msi"

  unzip -q "$zip" -d "$work/$arch-zip"
  exe=$work/$arch-zip/quvenda.exe
  check "$arch: the zip holds quvenda.exe, LICENSE.txt, THIRD-PARTY-NOTICES.txt and README.txt" \
    test "$(cd "$work/$arch-zip" && find . -type f | sort | tr '\n' ' ')" = \
    "./LICENSE.txt ./README.txt ./THIRD-PARTY-NOTICES.txt ./quvenda.exe "

  # Linked with no time stamp, and stripped with none (SOURCE_DATE_EPOCH=0;
  # strip stamps the time otherwise): strip the build's program the same way.
  built=$root/build/$preset/shells/win32/quvenda.exe
  SOURCE_DATE_EPOCH=0 "$triple-strip" -o "$work/$arch-stripped.exe" "$built"
  check "$arch: the program is the preset's quvenda.exe, stripped" cmp -s "$exe" "$work/$arch-stripped.exe"
  pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
  check "$arch: no time stamp in the PE header, of the build's program either" bash -c '
    [ "$(od -An -tu4 -j$(($3 + 8)) -N4 "$1" | tr -d " ")" = 0 ] &&
    [ "$(od -An -tu4 -j$(($(od -An -tu4 -j60 -N4 "$2" | tr -d " ") + 8)) -N4 "$2" | tr -d " ")" = 0 ]' \
    _ "$exe" "$built" "$pe"
  check "$arch: it has no symbol table left" bash -c '"$1" "$2" 2>&1 | grep -q "no symbols"' _ \
    "$triple-nm" "$exe"
  check "$arch: PE file format $format" bash -c '"$1" -f "$2" | grep -q "file format $3"' _ \
    "$triple-objdump" "$exe" "$format"
  echo "      executable checks ($arch):"
  check "$arch: system imports only, manifest for $manifest, resources" \
    bash -c '"$@" | sed "s/^/        /"; exit "${PIPESTATUS[0]}"' _ \
    "$root/tests/win32/check_executable.sh" "$exe" "$triple-objdump" "$triple-windres" "$manifest"

  # The notices must cover every third-party part that is linked in: look for
  # each in the symbols of the unstripped program.
  symbols=$("$triple-nm" -C "$built")
  notices=$work/$arch-zip/THIRD-PARTY-NOTICES.txt
  for part in "pthread_:winpthreads" "fast_float:fast_float" "ryu:Ryu" "gdtoa:gdtoa" \
    "__gxx_personality:libstdc++" "mingw:MinGW-w64 runtime"; do
    symbol=${part%%:*} name=${part#*:}
    if grep -q "$symbol" <<<"$symbols"; then
      check "$arch: $name is linked in, and the notices name it" grep -q "$name" "$notices"
    fi
  done
  check "$arch: LICENSE.txt is the MIT licence" grep -q '^MIT License' "$work/$arch-zip/LICENSE.txt"
  for file in LICENSE.txt THIRD-PARTY-NOTICES.txt README.txt; do
    check "$arch: $file has CRLF line ends only" \
      bash -c '[ "$(grep -c $'"'"'\r$'"'"' "$1")" = "$(wc -l <"$1")" ]' _ "$work/$arch-zip/$file"
  done
  check "$arch: README.txt starts with a UTF-8 byte order mark" \
    test "$(head -c3 "$work/$arch-zip/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf
  check "$arch: README.txt names the version and has its Chinese part" \
    bash -c 'grep -q "Quvenda $2 " "$1" && grep -q "使用方法" "$1"' _ "$work/$arch-zip/README.txt" "$version"

  TZ=UTC LC_ALL=C msiinfo suminfo "$msi" >"$work/$arch-suminfo"
  check "$arch: MSI platform $platform" grep -qx "Template: $platform;1033" "$work/$arch-suminfo"
  tables=$work/$arch-tables
  mkdir -p "$tables"
  # msidump writes the binary streams (the icon) into the current folder.
  (cd "$tables" && msidump -d . "$msi" >/dev/null)
  check "$arch: MSI ProductVersion $version" grep -qxP "ProductVersion\t$version\r?" "$tables/Property.idt"
  check "$arch: MSI installs per machine" grep -qxP "ALLUSERS\t1\r?" "$tables/Property.idt"
  check "$arch: MSI installs into $folder\\Quvenda" \
    bash -c 'grep -qP "^INSTALLDIR\t$2\tQuvenda" "$1"' _ "$tables/Directory.idt" "$folder"
  check "$arch: MSI holds the same four files" \
    test "$(tail -n +4 "$tables/File.idt" | cut -f3 | tr -d '\r' | sort | tr '\n' ' ')" = \
    "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt quvenda.exe "
  # The summary information's package code is derived from the version, the
  # architecture and the files, and its times are the last commit's.
  wxs=$root/packaging/windows/quvenda.wxs
  icon=$root/shells/win32/resources/quvenda.ico
  package_code() {  # package_code FOLDER: the code for the four files in FOLDER
    cmake -DVERSION="$version" -DARCH="$arch" \
      "-DFILES=$wxs;$icon;$1/quvenda.exe;$1/LICENSE.txt;$1/THIRD-PARTY-NOTICES.txt;$1/README.txt" \
      -P "$root/packaging/windows/package-code.cmake"
  }
  code=$(package_code "$work/$arch-zip")
  check "$arch: MSI package code $code, derived from the files" \
    grep -qxF "Revision number (UUID): $code" "$work/$arch-suminfo"
  cp -r "$work/$arch-zip" "$work/$arch-other"
  echo >>"$work/$arch-other/README.txt"
  check "$arch: another file gives another package code" \
    test "$(package_code "$work/$arch-other")" != "$code"
  epoch=$(git -C "$root" log -1 --format=%ct)
  when=$(TZ=UTC LC_ALL=C date -d "@$epoch" '+%a %b %e %H:%M:%S %Y')
  check "$arch: MSI created and last saved at the last commit's time ($when UTC)" bash -c '
    grep -qxF "Created: $2" "$1" && grep -qxF "Last saved: $2" "$1"' _ "$work/$arch-suminfo" "$when"
  (cd "$work" && mkdir "$arch-msi" && cd "$arch-msi" && msiextract "$msi" >/dev/null)
  check "$arch: the MSI's program is the zip's" \
    cmp -s "$(find "$work/$arch-msi" -name quvenda.exe)" "$exe"
done

echo "--- SHA256SUMS"
check "SHA256SUMS matches every artefact" bash -c 'cd "$1" && sha256sum --quiet -c SHA256SUMS' _ "$dist"
check "SHA256SUMS lists every artefact by its name alone" \
  test "$(awk '{print $2}' "$dist/SHA256SUMS" | sort | tr '\n' ' ')" = \
  "$(cd "$dist" && ls quvenda-*.msi quvenda-*.zip quvenda_*.deb | sort | tr '\n' ' ')"

finish
