# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT

# The folder of the Wine prefixes the Windows tests of the build folder BUILD
# make: in the user's cache ($XDG_CACHE_HOME, or ~/.cache), named after the
# build folder, so that two checkouts keep theirs apart.
function(zelvane_wine_prefixes out build)
    if(DEFINED ENV{XDG_CACHE_HOME} AND IS_ABSOLUTE "$ENV{XDG_CACHE_HOME}")
        set(cache "$ENV{XDG_CACHE_HOME}")
    else()
        set(cache "$ENV{HOME}/.cache")
    endif()
    string(MD5 hash "${build}")
    string(SUBSTRING ${hash} 0 12 hash)
    set(${out} "${cache}/zelvane/wine-prefixes/${hash}" PARENT_SCOPE)
endfunction()
