# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# cmake -DREADELF=... -P tests/check_runpath.cmake PROGRAM...: no program
# built here carries a RUNPATH or RPATH with an empty or relative entry, which
# makes the loader search the current folder for its libraries.

set(failures 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 4 ${last})
    set(program "${CMAKE_ARGV${i}}")
    execute_process(COMMAND ${READELF} -d "${program}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(SEND_ERROR "readelf failed on ${program}")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()
    string(REGEX MATCHALL "\\((RUNPATH|RPATH)\\)[^\n]*\\[[^]\n]*\\]" paths "${dynamic}")
    foreach(path IN LISTS paths)
        string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" entries "${path}")
        string(REPLACE ":" ";" entries "x${entries}x")
        foreach(entry IN LISTS entries)
            string(REGEX REPLACE "^x|x$" "" entry "${entry}")
            if(NOT entry MATCHES "^(/|\\$ORIGIN)")
                message(SEND_ERROR "${program}: '${path}' holds the entry '${entry}', searched in the current folder")
                math(EXPR failures "${failures} + 1")
                break()
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} program(s) search the current folder")
endif()
