# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack: the packages' date is the last commit's, unless the builder gives one. Outside a
# git checkout, the changelog's newest entry.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_ZELTO_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT epoch)
        execute_process(COMMAND dpkg-parsechangelog -l "${CPACK_ZELTO_SOURCE_DIR}/changelog" -S Timestamp
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
