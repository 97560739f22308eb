# quvenda_options: what every target of ours compiles with. Linked PRIVATE, so
# third-party code built in the same tree (GoogleTest under MinGW) keeps its own flags.
add_library(quvenda_options INTERFACE)
target_include_directories(quvenda_options INTERFACE ${PROJECT_SOURCE_DIR})

# MSVC is set for cl and for clang-cl: both take the MSVC branch, since
# clang-cl reads cl's options (its -Wall would mean -Weverything).
if(MSVC)
  set(quvenda_cxx_flags /W4 /utf-8 /fp:precise $<$<BOOL:${QUVENDA_WERROR}>:/WX>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang may contract a*b+c into one fused operation under /fp:precise.
    list(APPEND quvenda_cxx_flags /clang:-ffp-contract=off)
  endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(quvenda_cxx_flags
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    # Every target rounds each operation as written. The calculation gives
    # the same bits either way (tests/calc builds it fused as well).
    -ffp-contract=off
    $<$<BOOL:${QUVENDA_WERROR}>:-Werror>)
  # Asked of the compiler, not of CMAKE_SYSTEM_PROCESSOR: a native 32-bit
  # MinGW build on 64-bit Windows reports the host's AMD64 there.
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles("#ifndef __i386__\n#error not 32-bit x86\n#endif\nint main() { return 0; }"
    QUVENDA_TARGET_I386)
  if(QUVENDA_TARGET_I386)
    # Doubles in SSE registers: x87 arithmetic would round every intermediate
    # to its own precision first, and the results would then depend on the
    # FPU control word.
    list(APPEND quvenda_cxx_flags -msse2 -mfpmath=sse)
  endif()
endif()
# The hardening Debian builds its own C++ programs with (dpkg-buildflags):
# stack protector, and the C library's checked variants of memcpy, read,
# snprintf and the like where a size is known (which needs optimising, so not
# in Debug builds). Not in sanitizer builds, whose checks would meet these;
# not on Windows, where MinGW's stack protector would need a DLL of its own.
# -U first: some compilers (Ubuntu's) define _FORTIFY_SOURCE by themselves.
# Not in WebAssembly either, which has no return addresses in its memory to
# protect and no fortified C library.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT MSVC AND NOT WIN32 AND NOT EMSCRIPTEN
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  list(APPEND quvenda_cxx_flags -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE$<SEMICOLON>-D_FORTIFY_SOURCE=2>)
endif()
if(EMSCRIPTEN)
  # Nothing of ours throws; a module without the unwinding support is smaller.
  list(APPEND quvenda_cxx_flags -fno-exceptions
    -include ${PROJECT_SOURCE_DIR}/shells/web/libcxx_compat.h)
endif()
# C++ only: the resource compiler (windres, rc.exe) takes none of these.
target_compile_options(quvenda_options INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:${quvenda_cxx_flags}>")

# Windows programs, whoever builds them (the cross build here, MSYS2's MinGW
# or Visual Studio on Windows): the oldest Windows they run on is Windows 7
# SP1 (6.1), written into the PE header; they import only system DLLs; and
# they are hardened (ASLR, DEP, and on x64 high-entropy ASLR). The settings
# live here, not in a toolchain file, so that a native build gets them too.
if(WIN32)
  if(MSVC)
    # /SUBSYSTEM with a version sets the OS version field as well.
    set(CMAKE_CREATE_WIN32_EXE "/subsystem:windows,6.01")
    set(CMAKE_CREATE_CONSOLE_EXE "/subsystem:console,6.01")
    # The .rc embeds the program's manifest for every toolchain, so the one
    # the cross build checks is the one that ships; the linker must not add
    # a second one (which would also ask for an execution level).
    target_link_options(quvenda_options INTERFACE /MANIFEST:NO /DYNAMICBASE /NXCOMPAT
      $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},8>:/HIGHENTROPYVA>
      $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>:/LARGEADDRESSAWARE>)
  elseif(MINGW)
    # MinGW (GCC, or clang in GNU mode): libgcc, libstdc++ and winpthreads
    # linked in statically, so nothing but system DLLs is needed beside the exe.
    # GNU ld's spellings, which the MSVC linkers do not take.
    target_link_options(quvenda_options INTERFACE
      -static -static-libgcc -static-libstdc++
      -Wl,--dynamicbase -Wl,--nxcompat
      $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},8>:-Wl,--high-entropy-va>
      $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>:-Wl,--large-address-aware>
      -Wl,--major-os-version,6,--minor-os-version,1
      -Wl,--major-subsystem-version,6,--minor-subsystem-version,1)
  endif()
endif()

# Lean Windows programs (MinGW): every function and datum in a section of its
# own, and the linker drops the sections nothing reaches, ours and the
# static runtime's alike. (What the runtime would still bring for nothing is
# left out by shells/win32/lean_runtime.cpp.) The check of the executable
# holds the stripped size to its limit.
if(WIN32 AND MINGW)
  target_compile_options(quvenda_options INTERFACE
    "$<$<COMPILE_LANGUAGE:CXX>:-ffunction-sections;-fdata-sections>")
  target_link_options(quvenda_options INTERFACE -Wl,--gc-sections)
endif()

# Reproducible Windows programs: the same sources give the same bytes. GNU ld
# stamps the link time into the PE header unless told not to; the header's
# checksum is then a function of the bytes alone. No source or build path
# may end up in a program (assertions, __FILE__): the tree's own path is
# written as relative.
if(WIN32 AND MINGW)
  target_link_options(quvenda_options INTERFACE -Wl,--no-insert-timestamp)
  target_compile_options(quvenda_options INTERFACE
    "$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>")
endif()

# quvenda_windows_program(target): a GUI program entered at wWinMain.
function(quvenda_windows_program target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  if(MINGW)
    # MSVC's linker finds wWinMain by itself; MinGW's start-up code must be told.
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()

# One helper for one-executable tests: every test runs natively, under wine
# in the Windows builds, and under the toolchain's CMAKE_CROSSCOMPILING_EMULATOR
# elsewhere (node, qemu).
function(quvenda_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quvenda_options ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(QUVENDA_LONG_TESTS)
    target_compile_definitions(${name} PRIVATE QUVENDA_LONG_TESTS=1)
  endif()
  if(EMSCRIPTEN)
    # Run by node (the toolchain's CMAKE_CROSSCOMPILING_EMULATOR): a loader for
    # node alone that reads the module from disk at once (Emscripten 3.1.6's
    # loader would fetch() it, which Node 20's fetch cannot do for a file) and
    # passes the exit code on.
    target_link_options(${name} PRIVATE -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0
      -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sTOTAL_STACK=8388608)
  endif()
  if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
    # Each under wine on a prefix of its own, so that they can run side by side.
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/win32/wine_run.sh $<TARGET_FILE:${name}>)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QUVENDA_WINE_LANE=${name}")
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
endfunction()

# quvenda_portable_charconv(target [DEFINE]): where the standard library has
# no floating-point std::from_chars / std::to_chars, calc/numeric_text.cpp
# reads with fast_float (header-only). Only that library's folder is put on
# the include path, through links in the build
# tree, never the host's whole /usr/include (a WebAssembly build must not see
# the host's C library). DEFINE forces that path where the standard library
# has the conversions, so that it is tested natively too.
set(QUVENDA_FAST_FLOAT_DIR /usr/include/fast_float CACHE PATH
  "The folder that holds fast_float.h (Debian: libfast-float-dev)")
function(quvenda_portable_charconv target)
  cmake_parse_arguments(ARG "DEFINE" "" "" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/portable-charconv/include)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${QUVENDA_FAST_FLOAT_DIR} ${dir}/fast_float SYMBOLIC)
  target_include_directories(${target} SYSTEM PRIVATE ${dir})
  if(ARG_DEFINE)
    target_compile_definitions(${target} PRIVATE QUVENDA_PORTABLE_CHARCONV)
  endif()
endfunction()
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <charconv>
#ifndef __cpp_lib_to_chars
#error no floating-point conversions in <charconv>
#endif
int main() { return 0; }" QUVENDA_HAVE_FLOAT_CHARCONV)

# The Windows programs (MinGW) read numbers through fast_float (header-only)
# rather than libstdc++'s std::from_chars, which is fast_float too: the same
# correctly rounded doubles, the path that builds without the conversions
# take, checked natively against std::from_chars (tests/calc). The library
# keeps its reader for double in one object with those for float and long
# double and, from GCC 13 on, _Float16 and bfloat16; that object's unwind
# data refers to every one of them, so GNU ld's --gc-sections for PE keeps
# them all. Stripped quvenda.exe in bytes, i686 / x64, with std::from_chars
# and without: Debian 12's GCC 12 237,070 / 183,808 and 224,782 / 173,568;
# Debian 13's GCC 14 264,718 / 202,240 and 236,046 / 181,248.
if(WIN32 AND MINGW)
  if(EXISTS ${QUVENDA_FAST_FLOAT_DIR}/fast_float.h)
    set(quvenda_fast_float_links ${CMAKE_BINARY_DIR}/portable-charconv/include)
    file(MAKE_DIRECTORY ${quvenda_fast_float_links})
    file(CREATE_LINK ${QUVENDA_FAST_FLOAT_DIR} ${quvenda_fast_float_links}/fast_float SYMBOLIC)
    target_include_directories(quvenda_options SYSTEM INTERFACE ${quvenda_fast_float_links})
    target_compile_definitions(quvenda_options INTERFACE QUVENDA_PORTABLE_CHARCONV)
  else()
    message(WARNING "fast_float.h not found in QUVENDA_FAST_FLOAT_DIR (${QUVENDA_FAST_FLOAT_DIR}): "
      "the Windows program reads numbers with std::from_chars, correct but larger")
  endif()
endif()
