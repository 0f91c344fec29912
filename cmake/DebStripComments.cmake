# Run by CPack on the staged files before it makes the .deb (CPACK_PRE_BUILD_SCRIPTS): drops the
# compilers' version notes from the programs, as Debian's own packages do; CPack's stripping
# keeps them.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file ${staged})
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note ${file}
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Could not remove the comment section of ${file}")
    endif()
  endif()
endforeach()
