# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# Debian packages from the install rules: cpack -G DEB in the build folder
# gives zelvane_<version>_<arch>.deb and zelvane-tavik_<version>_<arch>.deb.

set(CPACK_PACKAGE_NAME zelvane)
set(CPACK_PACKAGE_VENDOR "${ZELVANE_MAKER}")
set(CPACK_PACKAGE_CONTACT "${ZELVANE_MAKER} <${ZELVANE_CONTACT}>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Each package's description below is plain text that begins with its own
# synopsis; CPack indents it as Debian's control format wants, and puts
# the package summary in front unless it is left at CPack's default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL zelvane encoder)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack keeps only three parts of the version unless given it whole.
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_ZELVANE_PACKAGE_NAME zelvane)
set(CPACK_DEBIAN_ZELVANE_PACKAGE_RECOMMENDS zelvane-tavik)
set(CPACK_DEBIAN_ZELVANE_DESCRIPTION "front end that starts a Morse encoder on a text file
Zelvane shows a small window in which the user types the name of a text file
and presses OK; it then starts the Morse encoder TAVIK.EXE on that name. When
the encoder cannot be started, a box titled ERROR gives the system's error
number and its description. An About window shows the name, version, author
and copyright.

Zelvane keeps no settings and can be used with the keyboard alone and with a
screen reader.")

set(CPACK_DEBIAN_ENCODER_PACKAGE_NAME zelvane-tavik)
set(CPACK_DEBIAN_ENCODER_DESCRIPTION "text-to-Morse encoder started by Zelvane
TAVIK.EXE encodes a UTF-8 text file into International Morse code and writes
the result beside it, as the file's name followed by .morse. It reports the
characters that have no Morse code, shows its progress and result in a window
of its own when a display is available, and prints the same report when not.")

include(CPack)
