# kurswandler_manual_page(NAME COMPONENT): the manual page NAME.1, from NAME.1.in beside
# the calling CMakeLists.txt, dated with the release and compressed as Debian's policy asks
# (-n keeps the file's name and time out of it), installed in section 1 with COMPONENT.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseDate.cmake)

function(kurswandler_manual_page name component)
  configure_file(${name}.1.in ${name}.1 @ONLY)
  add_custom_command(OUTPUT ${name}.1.gz
    COMMAND gzip -9nkf ${name}.1
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name}.1 VERBATIM)
  add_custom_target(${name}_manual_page ALL DEPENDS ${name}.1.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT ${component})
endfunction()
