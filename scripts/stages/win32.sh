# The 32-bit Windows program: built, and its executable inspected (wine here
# runs only 64-bit programs).
step "win32: build" configure_build win32 &&
  step "win32: executable checks" ctest --preset win32 -j 1
