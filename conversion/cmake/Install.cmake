# Installs the core for other projects: the archive, the headers, a CMake package
# (find_package(KurswandlerConversion) gives Kurswandler::conversion) and a pkg-config file.
# Everything goes into one component, so that the library installs without the program.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CONVERSION_INSTALL_COMPONENT libkurswandler-conversion-dev CACHE STRING
  "Install component of the library, its headers and its CMake and pkg-config files")
set(conversionCMakeDir ${CMAKE_INSTALL_LIBDIR}/cmake/KurswandlerConversion)
# The public headers go to include/kurswandler; users name that directory in their
# #include lines, and only include/ itself is on their path.
set(conversionIncludeDir ${CMAKE_INSTALL_INCLUDEDIR})

set_target_properties(conversion PROPERTIES EXPORT_NAME conversion)
install(TARGETS conversion EXPORT KurswandlerConversionTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${CONVERSION_INSTALL_COMPONENT}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${CONVERSION_INSTALL_COMPONENT}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${CONVERSION_INSTALL_COMPONENT}
  INCLUDES DESTINATION ${conversionIncludeDir})
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ ${CONVERSION_GENERATED_INCLUDE_DIR}/
  DESTINATION ${conversionIncludeDir} COMPONENT ${CONVERSION_INSTALL_COMPONENT} FILES_MATCHING PATTERN "*.h")
install(EXPORT KurswandlerConversionTargets NAMESPACE Kurswandler::
  DESTINATION ${conversionCMakeDir} COMPONENT ${CONVERSION_INSTALL_COMPONENT})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KurswandlerConversionConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/KurswandlerConversionConfig.cmake INSTALL_DESTINATION ${conversionCMakeDir})
# 1.x releases keep the interface; the version file also rejects a build for another
# pointer size.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KurswandlerConversionConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KurswandlerConversionConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/KurswandlerConversionConfigVersion.cmake
  DESTINATION ${conversionCMakeDir} COMPONENT ${CONVERSION_INSTALL_COMPONENT})

# No -std in Cflags: placed after the user's own flag it would lower a newer standard.
# A shared build's users on Windows import the interface (see Version.h).
if(BUILD_SHARED_LIBS)
  set(conversionPkgConfigCflags " -DKURSWANDLER_CONVERSION_SHARED")
else()
  set(conversionPkgConfigCflags "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/kurswandler-conversion.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/kurswandler-conversion.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kurswandler-conversion.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${CONVERSION_INSTALL_COMPONENT})
