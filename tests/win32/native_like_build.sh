#!/usr/bin/env bash
# Builds quvenda.exe the way a native MinGW build on Windows configures it (no
# toolchain file: only the system name and the compilers) and checks the exe
# as the cross build's is checked: static runtime (system DLLs only), the
# oldest Windows in the PE header, hardening, resources. It shows that none of
# this depends on the cross toolchain files.
#
#   native_like_build.sh SOURCE_DIR BINARY_DIR CXX RC OBJDUMP amd64|x86
set -uo pipefail
source_dir=$1 binary_dir=$2 cxx=$3 rc=$4 objdump=$5 arch=$6
here=$(cd "$(dirname "$0")" && pwd)

# Only the program: the tests need a GoogleTest for the target, which a
# native build would find installed.
cmake -S "$source_dir" -B "$binary_dir" -G Ninja \
  -DCMAKE_SYSTEM_NAME=Windows \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_RC_COMPILER="$rc" \
  -DCMAKE_BUILD_TYPE=Release -DQUVENDA_WERROR=ON -DQUVENDA_TESTS=OFF >/dev/null || exit 1
cmake --build "$binary_dir" --target quvenda -j 2 >/dev/null || exit 1
exe="$binary_dir/shells/win32/quvenda.exe"
# What the cache says about the link: no static runtime flag may come from
# anywhere but the project.
grep -E '^CMAKE_EXE_LINKER_FLAGS:' "$binary_dir/CMakeCache.txt"
"$here/check_executable.sh" "$exe" "$objdump" "$rc" "$arch"
