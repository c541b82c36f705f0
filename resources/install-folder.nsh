; SPDX-FileCopyrightText: 2026 The Zelvane developers
; SPDX-License-Identifier: MIT
;
; For the installer and the uninstaller: which folders may hold an
; installation, the programs written whole or not at all, and one
; installation at a time.

!define ZELVANE_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvane"

; The default installation folder, as packaging.cmake sets it.
!define ZELVANE_DEFAULT_FOLDER "$PROGRAMFILES64\Zelvane"

; The programs are written to this folder inside the installation folder
; first, and put in place by renames on the same drive once all are whole.
!define ZELVANE_STAGING "~Zelvane being installed"

; $INSTDIR never ends in "\": a drive's root is "C:" there, which alone
; would name the drive's current folder, so "\" is added before it is made
; canonical.

; Pops a folder in its canonical form; pushes why no installation may go
; there, or "" when one may: a drive's or a share's root (from which the
; uninstaller cannot remove it), the Windows folder or a folder in it.
Function zelvaneRefusalOf
    Exch $0
    Push $1
    Push $2
    Push $3
    Push $4
    StrCpy $1 $0 2 1
    StrCmp $1 ":\" 0 share
        StrLen $1 $0
        IntCmp $1 3 root root windows
    share:
    StrCpy $1 $0 2
    StrCmp $1 "\\" 0 windows
        ; \\server\share is a root, \\server\share\folder is not.
        StrLen $1 $0
        StrCpy $2 2
        StrCpy $3 0
        count:
            IntCmp $2 $1 counted 0 counted
            StrCpy $4 $0 1 $2
            IntOp $2 $2 + 1
            StrCmp $4 "\" 0 count
            IntOp $3 $3 + 1
            Goto count
        counted:
        IntCmp $3 1 root root windows
    root:
        StrCpy $0 "a drive's root holds no program's own files; choose a folder in it"
        Goto done
    windows:
    Push $WINDIR
    Call zelvaneCanonical
    Pop $1
    ; StrCmp ignores case, as Windows' file names do.
    StrCmp $0 $1 system
    StrLen $2 "$1\"
    StrCpy $3 $0 $2
    StrCmp $3 "$1\" system
    StrCpy $0 ""
    Goto done
    system:
        StrCpy $0 "the Windows folder is the system's own; choose another folder"
    done:
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; NSIS's own refusal of a root on the folder page says nothing: roots are
; left to .onVerifyInstDir, which refuses them and says why.
AllowRootDirInstall true

; The folder page's text above the folder, as the page first showed it.
Var zelvaneFolderPageText

; The folder page: a folder that is refused cannot be chosen (Next stays
; disabled), and the text above the folder says why in place of the page's
; own, which comes back with a folder that may be chosen.
Function .onVerifyInstDir
    Push $1
    Push $2
    StrCpy $1 0
    IntCmp $HWNDPARENT 0 checked
        FindWindow $1 "#32770" "" $HWNDPARENT
        GetDlgItem $1 $1 1006
        StrCmp $zelvaneFolderPageText "" 0 checked
        System::Call "user32::GetWindowTextW(p r1, w .r2, i ${NSIS_MAX_STRLEN})"
        StrCpy $zelvaneFolderPageText $2
    checked:
    Push $3
    Push "$INSTDIR\"
    Call zelvaneCanonical
    Pop $3
    Push $3
    Call zelvaneRefusalOf
    Pop $2
    StrCmp $2 "" allowed
        IntCmp $1 0 +2
            SendMessage $1 ${WM_SETTEXT} 0 "STR:Zelvane cannot be installed in $3: $2."
        Pop $3
        Pop $2
        Pop $1
        Abort
    allowed:
    IntCmp $1 0 +2
        SendMessage $1 ${WM_SETTEXT} 0 "STR:$zelvaneFolderPageText"
    Pop $3
    Pop $2
    Pop $1
FunctionEnd

; Before anything is written: a refused folder, or one that cannot be made
; (a file has its name, the drive is read-only), stops the installer with
; a message and exit code 2.
Function zelvaneFolderAllowed
    Push $0
    Push $1
    Push "$INSTDIR\"
    Call zelvaneCanonical
    Pop $1
    Push $1
    Call zelvaneRefusalOf
    Pop $0
    StrCmp $0 "" 0 refused
    ClearErrors
    CreateDirectory $INSTDIR
    IfErrors cannot
    IfFileExists "$INSTDIR\*.*" allowed
    cannot:
        StrCpy $0 "the folder cannot be made there"
    refused:
        MessageBox MB_OK|MB_ICONSTOP "Zelvane cannot be installed in $1:$\n$\n$0." /SD IDOK
        SetErrorLevel 2
        Abort "Zelvane cannot be installed in $1: $0. Nothing was installed."
    allowed:
    Pop $1
    Pop $0
FunctionEnd

; Writes the programs and the uninstaller into the staging folder, stops if
; any could not be written (a full disk stops NSIS itself), uninstalls an
; earlier installation, then puts the programs in place. A failure leaves
; the earlier installation as it was and nothing of this one.
!macro ZELVANE_INSTALL_FILES
    SetOutPath "$INSTDIR\${ZELVANE_STAGING}"
    ClearErrors
    File /r "${INST_DIR}\*.*"
    WriteUninstaller "$INSTDIR\${ZELVANE_STAGING}\Uninstall.exe"
    Call zelvaneStaged
    Call zelvaneUninstallEarlier
    Call zelvaneMoveIntoPlace
!macroend

Function zelvaneStaged
    IfErrors 0 written
    IfFileExists "$INSTDIR\${ZELVANE_STAGING}\Uninstall.exe" 0 failed
    IfFileExists "$INSTDIR\${ZELVANE_STAGING}\zelvane.exe" 0 failed
    IfFileExists "$INSTDIR\${ZELVANE_STAGING}\TAVIK.EXE" written
    failed:
        MessageBox MB_OK|MB_ICONSTOP "Zelvane could not be written to $INSTDIR." /SD IDOK
        SetErrorLevel 2
        Abort "Zelvane could not be written to $INSTDIR: nothing was installed."
    written:
FunctionEnd

; Each entry of the staging folder renamed into the installation folder,
; over what an earlier installation, uninstalled by now, left of it.
Function zelvaneMoveIntoPlace
    Push $0
    Push $1
    SetOutPath $INSTDIR
    again:
        FindFirst $0 $1 "$INSTDIR\${ZELVANE_STAGING}\*"
        entry:
            StrCmp $1 "" moved
            StrCmp $1 "." +2
            StrCmp $1 ".." 0 found
            FindNext $0 $1
            Goto entry
        found:
        FindClose $0
        Delete "$INSTDIR\$1"
        ClearErrors
        Rename "$INSTDIR\${ZELVANE_STAGING}\$1" "$INSTDIR\$1"
        IfErrors 0 again
            MessageBox MB_OK|MB_ICONSTOP "Zelvane could not put $1 in place in $INSTDIR." /SD IDOK
            SetErrorLevel 2
            Abort "Zelvane could not put $1 in place in $INSTDIR."
    moved:
    FindClose $0
    RMDir "$INSTDIR\${ZELVANE_STAGING}"
    Pop $1
    Pop $0
FunctionEnd

; An installation stopped on the way leaves no half-written program: the
; staging folder goes, and the installation folder if that leaves it empty.
Function .onInstFailed
    SetOutPath $TEMP
    RMDir /r "$INSTDIR\${ZELVANE_STAGING}"
    RMDir $INSTDIR
    ; The installer makes its default folder before the folder given with
    ; /D= in another spelling is taken: gone again if it is empty.
    RMDir "${ZELVANE_DEFAULT_FOLDER}"
FunctionEnd

; A registration whose uninstaller has gone (its folder deleted or emptied
; by hand) names nothing to uninstall: it and its Start-menu shortcuts are
; removed.
Function zelvaneForgetRegistration
    Push $0
    ReadRegStr $0 HKLM "${ZELVANE_UNINSTALL_KEY}" "StartMenu"
    StrCmp $0 "" registry
        Delete "$SMPROGRAMS\$0\Zelvane.lnk"
        Delete "$SMPROGRAMS\$0\Uninstall.lnk"
        RMDir "$SMPROGRAMS\$0"
    registry:
    DeleteRegKey HKLM "${ZELVANE_UNINSTALL_KEY}"
    Pop $0
FunctionEnd

; For the uninstaller: pushes "yes" when the registered installation is in
; this uninstaller's folder (or none is registered). Otherwise this is a
; copy elsewhere, or one left behind: it removes the programs beside it,
; and its folder once empty, pushes "no", and the registration and the
; Start-menu shortcuts, another installation's, stay.
Function un.zelvaneRegisteredHere
    Push $0
    Push $1
    ReadRegStr $0 HKLM "${ZELVANE_UNINSTALL_KEY}" "UninstallString"
    StrCmp $0 "" here
    StrCpy $1 $0 1
    StrCmp $1 '"' 0 +2
        StrCpy $0 $0 "" 1
    StrCpy $1 $0 1 -1
    StrCmp $1 '"' 0 +2
        StrCpy $0 $0 -1
    StrLen $1 "\Uninstall.exe"
    StrCpy $0 $0 -$1
    Push $0
    Call un.zelvaneCanonical
    Pop $0
    Push $INSTDIR
    Call un.zelvaneCanonical
    Pop $1
    StrCmp $0 $1 here
    DetailPrint "The installation registered is in $0: only this folder's programs are removed."
    Delete "$INSTDIR\zelvane.exe"
    Delete "$INSTDIR\TAVIK.EXE"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir $INSTDIR
    StrCpy $0 no
    Goto done
    here:
        StrCpy $0 yes
    done:
    Pop $1
    Exch $0
FunctionEnd
