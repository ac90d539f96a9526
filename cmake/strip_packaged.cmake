# Runs in cpack after the files are staged: removes from the programs the sections that no run
# needs (.comment, .note), as Debian's packaging tools do. The staged programs are already
# stripped of their symbols.
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_GT_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
