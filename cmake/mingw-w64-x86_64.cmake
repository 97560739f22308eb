# Cross build for 64-bit Windows with Debian's MinGW-w64. This file only names
# the compilers and where their libraries live: every compile and link flag
# of the Windows programs is the project's own (cmake/QuvendaOptions.cmake),
# so a native MinGW build on Windows gets the same.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QUVENDA_WINE NAMES wine wine64 wine-stable)
if(QUVENDA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUVENDA_WINE})
endif()
