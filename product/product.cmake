# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# The product's own data, beside the version in project(): read by the code
# through zelvane/product.h and by every configured file (version record,
# desktop metadata, man pages, changelogs, packages).

set(ZELVANE_NAME "Zelvane")
set(ZELVANE_MAKER "The Zelvane developers")
set(ZELVANE_AUTHOR "The Zelvane team")
set(ZELVANE_COPYRIGHT_YEAR "2026")
set(ZELVANE_APP_ID "org.zelvane.zelvane")
set(ZELVANE_CONTACT "developers@zelvane.org")
set(ZELVANE_RELEASE_DATE "2026-12-22")

include(${CMAKE_CURRENT_LIST_DIR}/version_texts.cmake)
zelvane_windows_version_text(ZELVANE_VERSION_TEXT
    ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_TWEAK})
zelvane_changelog_date(ZELVANE_CHANGELOG_DATE ${ZELVANE_RELEASE_DATE})

# The Debian source package takes its version, and the date its packages'
# files carry, from the top entry of debian/changelog: it must be this
# release, or a Debian upload of it (a binNMU, say) made on its day or later.
set(debian_changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog})
file(READ ${debian_changelog} entry)
zelvane_check_debian_changelog(wrong "${entry}" ${PROJECT_VERSION} ${ZELVANE_RELEASE_DATE})
if(wrong)
    message(FATAL_ERROR "${wrong}")
endif()
