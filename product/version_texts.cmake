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

# Checks a debian/changelog's TEXT against the release VERSION of DATE
# (YYYY-MM-DD): its top entry's version must be this release's, with at most
# what Debian adds to one (an epoch, a revision, a binNMU's +bN, a stable
# update's +debNNuN, a backport's ~bpoNN+N, an NMU's +nmuN), and its date this
# release's or later, as a binNMU's or a stable update's is. Sets OUT to what
# is wrong, or to "" when nothing is.
function(zelvane_check_debian_changelog out text version date)
    set(${out} "" PARENT_SCOPE)
    if(NOT text MATCHES "^zelvane \\(([^)]+)\\)")
        set(${out} "debian/changelog does not begin with an entry 'zelvane (VERSION)'" PARENT_SCOPE)
        return()
    endif()
    set(debian_version "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^[0-9]+:" "" upstream "${debian_version}")
    string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
    while(upstream MATCHES "^(.+)[+~](b[0-9]+|deb[0-9]+u[0-9]+|nmu[0-9]+|bpo[0-9]+|bpo[0-9]+\\+[0-9]+)$")
        set(upstream "${CMAKE_MATCH_1}")
    endwhile()
    if(NOT upstream STREQUAL version)
        set(${out} "debian/changelog's top entry is version '${debian_version}', of upstream version '${upstream}'; this release is '${version}'" PARENT_SCOPE)
        return()
    endif()
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    if(NOT text MATCHES "\n -- [^\n]*>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        set(${out} "debian/changelog's top entry has no trailer line with a date" PARENT_SCOPE)
        return()
    endif()
    set(day "${CMAKE_MATCH_1}")
    set(year "${CMAKE_MATCH_3}")
    list(FIND months "${CMAKE_MATCH_2}" month)
    if(month LESS 0)
        set(${out} "debian/changelog's top entry's month '${CMAKE_MATCH_2}' is no month" PARENT_SCOPE)
        return()
    endif()
    math(EXPR month "${month} + 1")
    string(REGEX REPLACE "^0" "" day "${day}")
    math(EXPR entry_day "${year} * 10000 + ${month} * 100 + ${day}")
    string(REGEX REPLACE "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" "\\1;\\2;\\3" release "${date}")
    list(GET release 0 release_year)
    list(GET release 1 release_month)
    list(GET release 2 release_day)
    math(EXPR release_day "${release_year} * 10000 + ${release_month} * 100 + ${release_day}")
    if(entry_day LESS release_day)
        set(${out} "debian/changelog's top entry (${debian_version}) is dated before this release's day, ${date}" PARENT_SCOPE)
    endif()
endfunction()
