# Prints the installer's package code (the summary information's revision
# number) for one version, architecture and set of files:
#
#   cmake -DVERSION=1.01 -DARCH=x64 "-DFILES=a;b;c" -P package-code.cmake
#
# Windows Installer wants a different package code for every different
# package, and the same package must be the same file: a name-based UUID of
# the version, the architecture and the SHA-256 of every file that goes into
# the package (the payload, the icon, the .wxs), in the order given. Another
# namespace than the product code's, so the two can never meet.
set(name "quvenda-${VERSION}-${ARCH}")
foreach(file IN LISTS FILES)
  file(SHA256 "${file}" hash)
  string(APPEND name ":${hash}")
endforeach()
string(UUID code NAMESPACE 2F1B8C3E-7D4A-4E59-A6B0-93C5D1E7F248 NAME "${name}" TYPE SHA1 UPPER)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "{${code}}")
