# SPDX-License-Identifier: GPL-3.0-or-later
# The changelog (Debian's format, newest entry first) is where a version is made: the project's
# version is its first entry's, and the AppStream releases are its entries.

# The version of the changelog's newest entry.
function(zeltra_changelog_version changelog outVar)
    file(STRINGS ${changelog} heading LIMIT_COUNT 1 REGEX "^[a-z0-9.+-]+ \\(")
    if(NOT heading MATCHES "^[a-z0-9.+-]+ \\(([0-9][0-9.]*)\\)")
        message(FATAL_ERROR "${changelog} does not start with an entry such as 'zelto-tool (1.2.3) ...'")
    endif()
    set(${outVar} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

function(zeltra_xml_escape text outVar)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${outVar} "${text}" PARENT_SCOPE)
endfunction()

# "Sat, 19 Dec 2026 04:00:00 +0000" as 2026-12-19.
function(zeltra_changelog_date trailer outVar)
    if(NOT trailer MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        message(FATAL_ERROR "No date in the changelog line '${trailer}'")
    endif()
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    list(FIND ZELTRA_MONTHS ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
        set(month 0${month})
    endif()
    if(day LESS 10)
        string(PREPEND day 0)
    endif()
    set(${outVar} ${year}-${month}-${day} PARENT_SCOPE)
endfunction()
set(ZELTRA_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# One <release> per entry, its items as the release's list.
function(zeltra_appstream_releases changelog outVar)
    # A semicolon would split the list of lines.
    file(READ ${changelog} text)
    string(REPLACE ";" "@SEMICOLON@" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(releases "")
    set(items "")
    foreach(line IN LISTS lines)
        zeltra_xml_escape("${line}" line)
        if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
            set(version ${CMAKE_MATCH_1})
        elseif(line MATCHES "^  \\* (.*)")
            if(items)
                string(APPEND items "</li>\n")
            endif()
            string(APPEND items "          <li>${CMAKE_MATCH_1}")
        elseif(line MATCHES "^    +(.*)")
            string(APPEND items " ${CMAKE_MATCH_1}")
        elseif(line MATCHES "^ -- ")
            zeltra_changelog_date("${line}" date)
            string(APPEND releases "    <release version=\"${version}\" date=\"${date}\">\n"
                "      <description>\n        <ul>\n${items}</li>\n        </ul>\n      </description>\n"
                "    </release>\n")
            set(items "")
        endif()
    endforeach()
    string(REPLACE "@SEMICOLON@" ";" releases "${releases}")
    set(${outVar} "${releases}" PARENT_SCOPE)
endfunction()
