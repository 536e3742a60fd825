# The Debian packages that `cpack -G DEB` builds: kurswandler (the program),
# kurswandler-cli (the command-line converter, without Qt) and
# libkurswandler-conversion-dev (the conversion core for other projects), with the
# documentation files that Debian's policy asks of every package.
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/cmake/ReleaseDate.cmake)

set(programPackage kurswandler)
set(commandLinePackage kurswandler-cli)
set(developmentPackage ${CONVERSION_INSTALL_COMPONENT})
string(TOUPPER ${programPackage} programComponent)
string(TOUPPER ${commandLinePackage} commandLineComponent)
string(TOUPPER ${developmentPackage} developmentComponent)

set(CPACK_DEB_COMPONENT_INSTALL ON)
# Only these: anything installed without a component is no part of a package.
set(CPACK_COMPONENTS_ALL ${programPackage} ${commandLinePackage} ${developmentPackage})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The packages' files go where the build was configured to install them, so that the
# pkg-config file's prefix and the files agree; packaging/build_deb.sh configures /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Each package's first description line is its own summary; the project-wide summary
# would otherwise be put in front of both.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

set(CPACK_DEBIAN_${programComponent}_PACKAGE_NAME ${programPackage})
set(CPACK_DEBIAN_${programComponent}_PACKAGE_SECTION utils)
# Depends comes from the shared libraries the program links.
set(CPACK_DEBIAN_${programComponent}_PACKAGE_SHLIBDEPS ON)
# Without the Wayland plug-in Qt falls back to XWayland; qt6-translations-l10n holds Qt's
# own texts in German (the message box's buttons); Liberation Mono stands in for the
# window's Courier New.
set(CPACK_DEBIAN_${programComponent}_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, fonts-liberation2")
set(CPACK_DEBIAN_${programComponent}_DESCRIPTION [[converter between the euro and the currencies it replaced
Kurswandler converts an amount of money between the euro and the national
currencies it replaced: Deutsche Mark, Belgian and Luxembourg francs, French
francs, Spanish pesetas, Irish pounds, Italian lire, Dutch guilders, Austrian
schillings, Portuguese escudos, Finnish markka and Greek drachmas, in either
direction, at the irrevocably fixed rates.

A small window with a German-language interface offers the 22 conversion
directions in a list; the result keeps up to four decimal places. The program
keeps no settings and writes no files. Its results follow single-precision
arithmetic and are rounded to four decimals rather than to the cent, so they
are not meant for legally binding conversions.]])

set(CPACK_DEBIAN_${commandLineComponent}_PACKAGE_NAME ${commandLinePackage})
set(CPACK_DEBIAN_${commandLineComponent}_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_${commandLineComponent}_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_${commandLineComponent}_DESCRIPTION [[command-line converter between the euro and the currencies it replaced
kurswandler-cli converts amounts of money between the euro and the national
currencies it replaced (Deutsche Mark, Belgian and Luxembourg francs, French
francs, Spanish pesetas, Irish pounds, Italian lire, Dutch guilders, Austrian
schillings, Portuguese escudos, Finnish markka and Greek drachmas) at the
irrevocably fixed rates, with the arithmetic of the Kurswandler window.

It takes the currencies as ISO 4217 codes and the amounts as arguments or one
per line on standard input, and writes one result per line, so that a column
of a file or a spreadsheet converts in one go. It needs no display and no Qt.
Its results follow single-precision arithmetic and are rounded to four
decimals rather than to the cent, so they are not meant for legally binding
conversions.]])

set(CPACK_DEBIAN_${developmentComponent}_PACKAGE_NAME ${developmentPackage})
# Multi-Arch: same, since its headers are the same on every architecture and the rest lies
# under the architecture's own library directory: the packages of several architectures
# install side by side, for cross builds. CMake 3.25's CPack has no variable for that
# field; it writes each field's value as given, so the line goes in after the section's.
set(CPACK_DEBIAN_${developmentComponent}_PACKAGE_SECTION "libdevel\nMulti-Arch: same")
set(CPACK_DEBIAN_${developmentComponent}_DESCRIPTION [[static C++20 library converting amounts to and from the euro
The conversion core of Kurswandler: the table of the fixed conversion rates
between the euro and the twelve national currencies it replaced, and the
conversion of an amount text at one of the 22 directions into the result text
and the name of the target currency. Every step is carried out in integer
arithmetic, so the results are the same on every compiler and processor.

This package contains the static library, its headers in
/usr/include/kurswandler, a CMake package (find_package(KurswandlerConversion)
gives the target Kurswandler::conversion) and the pkg-config module
kurswandler-conversion.]])

# The packages are built from one tree, so they share the copyright file and the
# changelog. The changelog's date is the release date, taken from the source.
set(KURSWANDLER_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(packagingDir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${packagingDir}/changelog @ONLY)
# gzip -n leaves out the file's name and time, which would make every build differ.
execute_process(COMMAND gzip -9nc ${packagingDir}/changelog OUTPUT_FILE ${packagingDir}/changelog.gz
  COMMAND_ERROR_IS_FATAL ANY)

# CPack strips the symbols; the script adds the documents to each package and removes
# what strip keeps.
set(CPACK_STRIP_FILES ON)
set(CPACK_KURSWANDLER_STRIP "${CMAKE_STRIP}")
set(CPACK_KURSWANDLER_DOCUMENTS ${CMAKE_CURRENT_LIST_DIR}/copyright ${packagingDir}/changelog.gz)
# lintian's overrides name the version of the changelog they excuse.
foreach(package IN LISTS CPACK_COMPONENTS_ALL)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${package}.lintian-overrides.in ${packagingDir}/${package}.lintian-overrides
    @ONLY)
endforeach()
set(CPACK_KURSWANDLER_PACKAGING_DIR ${packagingDir})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PrepareStaging.cmake)
