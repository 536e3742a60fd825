# Run by CPack on the staged files before it packs them: removes from every ELF file the
# sections that strip keeps but Debian's packages leave out (.comment, .note), and the
# debugging sections of the archives. Symbols stay in the archives, which need them.
if(NOT CPACK_KURSWANDLER_STRIP)
  message(FATAL_ERROR "no strip program: the package would keep its .comment sections")
endif()
file(GLOB_RECURSE stagedFiles LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(SORT stagedFiles)
foreach(file IN LISTS stagedFiles)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 8 HEX)
  if(magic MATCHES "^7f454c46")
    set(options --remove-section=.comment --remove-section=.note)
  elseif(magic STREQUAL "213c617263683e0a" AND file MATCHES "\\.a$")
    set(options --strip-debug --remove-section=.comment --remove-section=.note
        --enable-deterministic-archives)
  else()
    continue()
  endif()
  execute_process(COMMAND ${CPACK_KURSWANDLER_STRIP} ${options} "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
