# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages: zelto-tool (the window, the command line and their files) and
# zelto-tool-sim (the simulated transmitter), each with its copyright file and changelog, their
# programs stripped as dh_strip does, built reproducibly by cpack.

set(ZELTO_PACKAGE_MAINTAINER "Keldane Zelto Tool team <zelto-tool@keldane.example>"
    CACHE STRING "Maintainer of the Debian package")

# Debian's changelog of a native package, compressed as policy asks.
set(zeltoChangelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${zeltoChangelog}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/changelog > ${zeltoChangelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/changelog)
add_custom_target(changelog ALL DEPENDS ${zeltoChangelog})

# zeltra_package(<component> <package> PROGRAMS <installed programs...>)
function(zeltra_package component package)
    cmake_parse_arguments(P "" "" "PROGRAMS" ${ARGN})
    set(doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
    install(FILES ${PROJECT_SOURCE_DIR}/share/copyright ${zeltoChangelog} DESTINATION ${doc} COMPONENT ${component})
    # A stripped install (cpack's) also drops the compiler's notes, as Debian's packages do.
    foreach(program IN LISTS P_PROGRAMS)
        install(CODE "if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
            endif()" COMPONENT ${component})
    endforeach()
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package} PARENT_SCOPE)
    set(CPACK_DEBIAN_${upper}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
endfunction()

zeltra_package(tool zelto-tool PROGRAMS zelto-tool zelto-cli)
zeltra_package(simulator zelto-tool-sim PROGRAMS zeltra-sim)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tool simulator)
set(CPACK_PACKAGE_NAME zelto-tool)
set(CPACK_PACKAGE_VENDOR Keldane)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELTO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_TOOL_DESCRIPTION "configuration and data tool for Zeltra air-quality transmitters
Zelto Tool connects to a Keldane Zeltra transmitter over a serial port and
edits its configuration, polls its measurements and stores them in a local
database or on a PostgreSQL server, charts and exports them, reads its log,
sets its clock, backs up its memory and updates its firmware.
.
zelto-cli does the same from the command line, for scripts and unattended
stations.")
# Qt loads the SQLite driver as a plugin, which no library link shows.
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS libqt5sql5-sqlite)
# The same for the PostgreSQL driver, needed only with a measurement server; Qt's own texts (the
# standard buttons, the command line's usage) in the user's language.
set(CPACK_DEBIAN_TOOL_PACKAGE_RECOMMENDS "libqt5sql5-psql, qttranslations5-l10n")

set(CPACK_DEBIAN_SIMULATOR_DESCRIPTION "simulated Zeltra transmitter for trying and testing Zelto Tool
zeltra-sim answers on a pseudo-terminal as a Keldane Zeltra air-quality
transmitter answers on its serial port: identification, configuration, live
measurements, log, clock, memory and firmware update. Zelto Tool and
zelto-cli can be tried, shown and tested on it without a device, and it can
misbehave on purpose: noise, dropped answers, wrong checksums, a device that
falls silent.
.
A real transmitter does not need it.")

# cpack dates every file and the archives by SOURCE_DATE_EPOCH; the project's is its last commit.
set(CPACK_ZELTO_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackSourceDate.cmake)
include(CPack)
