# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# cmake -P tests/check_version_texts.cmake: the Windows version text and the
# changelog date made from the product's data, and the check of
# debian/changelog's top entry, against known answers.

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

# debian/changelog's top entry against release 1.2.0.5 of 2026-12-22: the
# release itself, and what Debian makes of it (a binNMU, a revision, an epoch,
# a stable update, a backport, an NMU), on its day or later; another version,
# one that only begins with the release's, or an earlier day, is refused.
set(trailer " -- The Zelvane developers <developers@zelvane.org>  ")
foreach(case IN ITEMS
        "1.2.0.5|Tue, 22 Dec 2026 12:00:00 +0000|ok"
        "1.2.0.5+b1|Mon, 04 Jan 2027 09:30:00 +0100|ok"
        "1.2.0.5-1|Wed, 23 Dec 2026 12:00:00 +0000|ok"
        "1.2.0.5-2+b3|Fri, 1 Jan 2027 12:00:00 +0000|ok"
        "1:1.2.0.5|Tue, 22 Dec 2026 12:00:00 +0000|ok"
        "1.2.0.5+deb13u1|Sat, 06 Mar 2027 12:00:00 +0000|ok"
        "1.2.0.5~bpo12+1|Sat, 06 Mar 2027 12:00:00 +0000|ok"
        "1.2.0.5+nmu1|Thu, 24 Dec 2026 12:00:00 +0000|ok"
        "1.2.0.6|Tue, 22 Dec 2026 12:00:00 +0000|upstream version '1.2.0.6'"
        "1.2.0.50|Tue, 22 Dec 2026 12:00:00 +0000|upstream version '1.2.0.50'"
        "1.2.0|Tue, 22 Dec 2026 12:00:00 +0000|upstream version '1.2.0'"
        "1.2.0.5+dfsg|Tue, 22 Dec 2026 12:00:00 +0000|upstream version '1.2.0.5+dfsg'"
        "1.2.0.5|Mon, 21 Dec 2026 12:00:00 +0000|dated before"
        "1.2.0.5+b1|Thu, 31 Dec 2025 12:00:00 +0000|dated before")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 version)
    list(GET case 1 date)
    list(GET case 2 expected)
    set(text "zelvane (${version}) unstable; urgency=medium\n\n  * An entry.\n\n${trailer}${date}\n")
    zelvane_check_debian_changelog(wrong "${text}" 1.2.0.5 2026-12-22)
    string(FIND "${wrong}" "${expected}" at)
    if(expected STREQUAL "ok")
        expect("changelog ${version} of ${date}" "${wrong}" "")
    elseif(at GREATER_EQUAL 0)
        message(STATUS "ok: changelog ${version} of ${date} -> ${wrong}")
    else()
        expect("changelog ${version} of ${date}" "${wrong}" "an error saying '${expected}'")
    endif()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of the product's version texts are wrong")
endif()
