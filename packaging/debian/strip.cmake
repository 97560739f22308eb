# Run by CPack on the staged files, after its own stripping and before it packs
# them: drop the compiler's .comment and .note sections from the programs too,
# as Debian's own packages do (dh_strip); a program never reads them.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
