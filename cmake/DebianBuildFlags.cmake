# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's build flags with every hardening feature: fortified functions, stack protector,
# read-only relocations bound at start, position-independent executables (the compiler's
# default). The build type keeps choosing optimisation and debug information.
option(ZELTRA_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
if(NOT ZELTRA_HARDENING OR ZELTRA_SANITIZE OR ZELTRA_FUZZ)
    return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags is missing: install dpkg-dev, or configure with -DZELTRA_HARDENING=OFF")
endif()

function(zeltra_debian_flags name outVar)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                        ${DPKG_BUILDFLAGS} --get ${name}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
    # The source paths in the binaries made relative, so that they do not depend on the checkout;
    # kept absolute in builds with debug information, for the debugger.
    if(NOT CMAKE_BUILD_TYPE STREQUAL Release)
        list(FILTER flags EXCLUDE REGEX "^-f(file|debug|macro)-prefix-map=")
    endif()
    # Fortified functions need optimisation (glibc warns otherwise).
    if(CMAKE_BUILD_TYPE STREQUAL Debug)
        list(FILTER flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE=")
    endif()
    set(${outVar} ${flags} PARENT_SCOPE)
endfunction()

zeltra_debian_flags(CPPFLAGS zeltraCppFlags)
zeltra_debian_flags(CXXFLAGS zeltraCxxFlags)
zeltra_debian_flags(LDFLAGS zeltraLdFlags)
add_compile_options(${zeltraCppFlags} ${zeltraCxxFlags})
add_link_options(${zeltraLdFlags})
message(STATUS "Hardening flags: ${zeltraCppFlags} ${zeltraCxxFlags} ${zeltraLdFlags}")
