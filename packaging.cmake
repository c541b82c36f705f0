# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
#
# The Windows packages from the install rules, with cpack in the build folder:
# Zelvane-<version>-win64.exe, an installer made with NSIS, and
# Zelvane-<version>-win64.zip, the two programs to run from any folder. The
# Debian packages are built from the source package in debian/ instead
# (scripts/package).

if(WIN32)
    set(CPACK_PACKAGE_NAME Zelvane)
    set(CPACK_PACKAGE_VENDOR "${ZELVANE_MAKER}")
    set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Starts the Morse encoder on a text file")
    set(CPACK_PACKAGE_FILE_NAME "Zelvane-${PROJECT_VERSION}-win64")
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Zelvane)
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Zelvane)
    # One package with both programs, whatever components the rules name.
    set(CPACK_MONOLITHIC_INSTALL ON)
    set(CPACK_GENERATOR NSIS ZIP)
    # The licence as plain text for the installer's page, from the Debian
    # copyright file: the text after its last "License:" line, unindented,
    # its " ." lines blank.
    file(READ ${PROJECT_SOURCE_DIR}/debian/copyright copyright)
    string(FIND "${copyright}" "\nLicense: " at REVERSE)
    string(SUBSTRING "${copyright}" ${at} -1 licence)
    string(REGEX REPLACE "^\nLicense: [^\n]*\n" "" licence "${licence}")
    string(REGEX REPLACE "\n \\.\n" "\n\n" licence "${licence}")
    string(REGEX REPLACE "(^|\n) " "\\1" licence "${licence}")
    file(WRITE ${PROJECT_BINARY_DIR}/License.txt
        "${ZELVANE_NAME} ${PROJECT_VERSION}\nCopyright ${ZELVANE_COPYRIGHT_YEAR} ${ZELVANE_MAKER}\n\n${licence}")
    set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/License.txt)

    # Into Program Files\Zelvane, 64-bit: a 64-bit installer (Windows on x64
    # runs it natively, and so does a 64-bit Wine) writes the 64-bit registry.
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    # The target is set before the script, whose InstallDir comes ahead of
    # CPACK_NSIS_DEFINES: makensis 3.12 reads $PROGRAMFILES64 for the target
    # in force where the script first names it, and for x86 that is the
    # 32-bit folder, Program Files (x86). CPack splits its own makensis
    # arguments at spaces, so a wrapper passes the one that holds a space.
    set(CPACK_NSIS_EXECUTABLE ${PROJECT_SOURCE_DIR}/cmake/makensis-amd64)
    # The product at the foot of each page, where NSIS would name itself
    # (CPack's own setting adds a trim that makensis refuses off Windows).
    set(CPACK_NSIS_DEFINES "BrandingText '${ZELVANE_NAME} ${PROJECT_VERSION}'
  !include '${PROJECT_SOURCE_DIR}/resources/running.nsh'
  !include '${PROJECT_SOURCE_DIR}/resources/install-folder.nsh'")
    set(CPACK_NSIS_PACKAGE_NAME Zelvane)
    set(CPACK_NSIS_DISPLAY_NAME Zelvane)
    set(CPACK_NSIS_MUI_ICON ${ZELVANE_ICON_DIR}/zelvane.ico)
    set(CPACK_NSIS_MUI_UNIICON ${ZELVANE_ICON_DIR}/zelvane.ico)
    set(CPACK_NSIS_INSTALLED_ICON_NAME zelvane.exe)
    set(CPACK_NSIS_URL_INFO_ABOUT "${PROJECT_HOMEPAGE_URL}")
    set(CPACK_NSIS_CONTACT "${ZELVANE_CONTACT}")
    set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
    # Installing silently, the folder given with /D= is taken in its long,
    # canonical form ("/" read as "\"), and one that is no full path refused;
    # so is a drive's root, the Windows folder, and a folder that cannot be
    # made (install-folder.nsh). Neither installs nor uninstalls while
    # zelvane.exe or TAVIK.EXE runs from the folder (running.nsh).
    set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "
  Call zelvaneFolderAsGiven
  Call zelvaneFolderAllowed
  Push $INSTDIR
  Push installed
  Call zelvaneStopIfRunning")
    # In place of CPack's one File command: the programs are written to a
    # folder of their own first and put in place once whole, and only then is
    # an earlier installation, wherever it is, uninstalled (after the check
    # for its own folder: so not in CPack's start-up code, which goes on
    # whatever the uninstaller's outcome).
    set(CPACK_NSIS_FULL_INSTALL "!insertmacro ZELVANE_INSTALL_FILES")
    # The installer keeps its folder and Start-menu choice under the maker's
    # key; uninstalling removes that key, and the maker's too once empty.
    # An uninstaller that is not the registered installation's removes only
    # the programs beside it: the rest of CPack's uninstall section, which
    # removes the registration and the shortcuts, is skipped to its last
    # label, doNotRemoveFromPath (makensis stops should a CPack lack it).
    set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  Push $INSTDIR
  Push uninstalled
  Call un.zelvaneStopIfRunning
  Call un.zelvaneRegisteredHere
  Pop $0
  StrCmp $0 no doNotRemoveFromPath
  DeleteRegKey SHCTX 'Software\\\\${ZELVANE_MAKER}\\\\Zelvane'
  DeleteRegKey /ifempty SHCTX 'Software\\\\${ZELVANE_MAKER}'")
    # The Start-menu shortcut: Zelvane, to zelvane.exe in the folder itself.
    set(CPACK_PACKAGE_EXECUTABLES zelvane Zelvane)
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
    include(CPack)
endif()
