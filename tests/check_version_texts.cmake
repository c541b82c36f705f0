# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# cmake -P tests/check_version_texts.cmake: the Windows version text and the
# changelog date made from the product's data, against known answers.

include(${CMAKE_CURRENT_LIST_DIR}/../product/version_texts.cmake)

set(failures 0)
macro(expect what got expected)
    if("${got}" STREQUAL "${expected}")
        message(STATUS "ok: ${what} -> ${got}")
    else()
        message(SEND_ERROR "${what}: got '${got}', expected '${expected}'")
        math(EXPR failures "${failures} + 1")
    endif()
endmacro()

foreach(case IN ITEMS "1;2;5;1.02.0005" "1;2;0;1.02.0000" "1;12;34;1.12.0034"
                      "1;2;1234;1.02.1234" "2;123;12345;2.123.12345" "10;0;7;10.00.0007")
    list(GET case 0 major)
    list(GET case 1 minor)
    list(GET case 2 tweak)
    list(GET case 3 expected)
    zelvane_windows_version_text(text ${major} ${minor} ${tweak})
    expect("version ${major}.${minor}.x.${tweak}" "${text}" "${expected}")
endforeach()

# Checked against date -u -R: a leap day, the epoch, the day before it, a
# century that is not a leap year.
foreach(case IN ITEMS "2026-12-22;Tue, 22 Dec 2026 12:00:00 +0000"
                      "2000-02-29;Tue, 29 Feb 2000 12:00:00 +0000"
                      "2024-03-01;Fri, 01 Mar 2024 12:00:00 +0000"
                      "1970-01-01;Thu, 01 Jan 1970 12:00:00 +0000"
                      "1969-12-31;Wed, 31 Dec 1969 12:00:00 +0000"
                      "2100-03-01;Mon, 01 Mar 2100 12:00:00 +0000")
    list(GET case 0 date)
    list(GET case 1 expected)
    zelvane_changelog_date(text ${date})
    expect("date ${date}" "${text}" "${expected}")
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of the product's version texts are wrong")
endif()
