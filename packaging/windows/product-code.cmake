# Prints the installer's ProductCode for one version and architecture:
#
#   cmake -DVERSION=1.01 -DARCH=x64 -P product-code.cmake
#
# A name-based UUID, so that every version and architecture has a code of its
# own (a major upgrade needs a new one) and building the same again gives the
# same installer. The namespace is this project's own, used for nothing else.
string(UUID code NAMESPACE 5C0E2B7A-41F3-4C6B-9D0E-8A1F6B2D7C93
       NAME "quvenda-${VERSION}-${ARCH}" TYPE SHA1 UPPER)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "{${code}}")
