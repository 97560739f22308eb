# quvenda_options: what every target of ours compiles with. Linked PRIVATE, so
# third-party code built in the same tree (GoogleTest under MinGW) keeps its own flags.
add_library(quvenda_options INTERFACE)
target_include_directories(quvenda_options INTERFACE ${PROJECT_SOURCE_DIR})

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quvenda_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    # Contracting a*b+c into one fused operation would change results bit for bit.
    -ffp-contract=off
    $<$<BOOL:${QUVENDA_WERROR}>:-Werror>)
elseif(MSVC)
  target_compile_options(quvenda_options INTERFACE /W4 /utf-8 /fp:precise
    $<$<BOOL:${QUVENDA_WERROR}>:/WX>)
endif()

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
