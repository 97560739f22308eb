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
    # Contracting a*b+c into one fused operation would change results bit for bit.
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
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT MSVC AND NOT WIN32
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  list(APPEND quvenda_cxx_flags -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE$<SEMICOLON>-D_FORTIFY_SOURCE=2>)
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

# One helper for one-executable tests: every test runs natively, and through
# CMAKE_CROSSCOMPILING_EMULATOR (wine) in the Windows builds.
function(quvenda_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quvenda_options ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(QUVENDA_LONG_TESTS)
    target_compile_definitions(${name} PRIVATE QUVENDA_LONG_TESTS=1)
  endif()
  add_test(NAME ${name} COMMAND ${name})
endfunction()
