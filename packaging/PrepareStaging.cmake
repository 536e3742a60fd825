# Run by CPack on the staged files of each package before it packs them. Adds the files
# that only a Debian package carries (copyright, changelog, lintian overrides), so that
# `cmake --install` never installs them, and removes from every ELF file the sections
# that strip keeps but Debian's packages leave out (.comment, .note), as dh_strip does.
if(NOT CPACK_KURSWANDLER_STRIP)
  message(FATAL_ERROR "no strip program: the packages would keep their .comment sections")
endif()
set(fileMode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(package IN LISTS CPACK_COMPONENTS_ALL)
  set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${package}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT IS_DIRECTORY "${staged}")
    message(FATAL_ERROR "CPack staged ${package} elsewhere than ${staged}")
  endif()
  file(MAKE_DIRECTORY "${staged}/share/doc/${package}" "${staged}/share/lintian/overrides")
  file(COPY ${CPACK_KURSWANDLER_DOCUMENTS} DESTINATION "${staged}/share/doc/${package}"
    FILE_PERMISSIONS ${fileMode})
  file(COPY_FILE "${CPACK_KURSWANDLER_PACKAGING_DIR}/${package}.lintian-overrides"
    "${staged}/share/lintian/overrides/${package}")
  file(CHMOD "${staged}/share/lintian/overrides/${package}" PERMISSIONS ${fileMode})
endforeach()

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
    # CPack leaves archives unstripped; their symbols are needed, their debugging data not.
    set(options --strip-debug --remove-section=.comment --remove-section=.note
        --enable-deterministic-archives)
  else()
    continue()
  endif()
  execute_process(COMMAND ${CPACK_KURSWANDLER_STRIP} ${options} "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
