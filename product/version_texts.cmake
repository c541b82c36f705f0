# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# The texts other formats want of the product's version and date. No project
# state is read, so tests/check_version_texts.cmake runs these with cmake -P.

# "1.02.0005" for 1.2.0.5: the Windows version record's text, minor part in two
# digits and tweak in four. A part already that wide or wider is kept whole.
function(zelvane_windows_version_text out major minor tweak)
    foreach(part IN ITEMS major minor tweak)
        if(NOT "${${part}}" MATCHES "^[0-9]+$")
            message(FATAL_ERROR "version part ${part} is not a number: '${${part}}'")
        endif()
    endforeach()
    string(LENGTH "${minor}" length)
    while(length LESS 2)
        string(PREPEND minor "0")
        math(EXPR length "${length} + 1")
    endwhile()
    string(LENGTH "${tweak}" length)
    while(length LESS 4)
        string(PREPEND tweak "0")
        math(EXPR length "${length} + 1")
    endwhile()
    set(${out} "${major}.${minor}.${tweak}" PARENT_SCOPE)
endfunction()

# "Tue, 22 Dec 2026 12:00:00 +0000" for 2026-12-22: a Debian changelog's date,
# at noon UTC so that the calendar day is the same everywhere.
function(zelvane_changelog_date out date)
    if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "not a date in the form YYYY-MM-DD: '${date}'")
    endif()
    set(year_text "${CMAKE_MATCH_1}")
    set(month_text "${CMAKE_MATCH_2}")
    set(day_text "${CMAKE_MATCH_3}")
    # Without their leading zeros, which math(EXPR) would read as octal.
    foreach(part IN ITEMS year month day)
        string(REGEX REPLACE "^0+" "" ${part} "${${part}_text}")
        if(${part} STREQUAL "")
            set(${part} 0)
        endif()
    endforeach()
    if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
        message(FATAL_ERROR "not a calendar date: '${date}'")
    endif()
    # Days since 1970-01-01 (a Thursday), counting years from March so that
    # the leap day comes last.
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR shifted "${month} + 9")
    else()
        math(EXPR shifted "${month} - 3")
    endif()
    math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
                    + (153 * ${shifted} + 2) / 5 + ${day} - 1 - 719468")
    math(EXPR weekday "(${days} % 7 + 11) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    set(${out} "${weekday_name}, ${day_text} ${month_name} ${year_text} 12:00:00 +0000" PARENT_SCOPE)
endfunction()
