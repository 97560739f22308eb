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

  # Stripping stamps the PE header with SOURCE_DATE_EPOCH: strip the build's
  # program again with the time the shipped one carries.
  built=$root/build/$preset/shells/win32/quvenda.exe
  stamp=$(TZ=UTC "$triple-objdump" -p "$exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
  SOURCE_DATE_EPOCH=$(TZ=UTC date -d "$stamp" +%s) \
    "$triple-strip" -o "$work/$arch-stripped.exe" "$built"
  check "$arch: the program is the preset's quvenda.exe, stripped" cmp -s "$exe" "$work/$arch-stripped.exe"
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

  msiinfo suminfo "$msi" >"$work/$arch-suminfo"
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
