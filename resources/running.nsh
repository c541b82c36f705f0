; SPDX-FileCopyrightText: 2026 The Zelvane developers
; SPDX-License-Identifier: MIT
;
; For the installer and the uninstaller: whether zelvane.exe or TAVIK.EXE runs
; from a folder, and a stop while one does. Windows keeps a running program's
; file, so installing or uninstalling then would leave a mixed or half-removed
; folder behind.

; Pops a path; pushes its long, canonical form: made absolute, "/" as "\",
; "." and ".." taken out, short (8.3) names in it replaced by the long ones
; as far as it exists, no "\" at its end. So a folder compares equal to every
; other way of writing it (names compare whatever their case).
!macro ZELVANE_CANONICAL UN
Function ${UN}zelvaneCanonical
    Exch $0 ; the path
    Push $1 ; a buffer
    Push $2 ; its end that does not exist yet
    Push $3
    Push $4
    StrCpy $2 ""
    System::Call "kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r3"
    IntCmp $3 0 done
    IntCmp $3 ${NSIS_MAX_STRLEN} done 0 done
    StrCpy $0 $1
    StrLen $3 $0
    IntCmp $3 3 expand expand
    StrCpy $4 $0 1 -1
    StrCmp $4 "\" 0 expand
        StrCpy $0 $0 -1
    expand:
        System::Call "kernel32::GetLongPathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN}) i .r3"
        IntCmp $3 0 shorter
        IntCmp $3 ${NSIS_MAX_STRLEN} done 0 done
        StrCpy $0 $1
        Goto done
    shorter:
        ; Its last part moved to the end that does not exist, down to the
        ; drive's or share's root, which needs no expanding.
        StrLen $3 $0
        find:
            IntOp $3 $3 - 1
            IntCmp $3 2 done done
            StrCpy $4 $0 1 $3
            StrCmp $4 "\" 0 find
        StrCpy $4 $0 "" $3
        StrCpy $2 "$4$2"
        StrCpy $0 $0 $3
        Goto expand
    done:
    StrCpy $0 "$0$2"
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
!macroend

; Pops a folder; pushes the path of a zelvane.exe or TAVIK.EXE that runs from
; it, or "" when none does. Every process is asked for its program's path;
; those it is not allowed to ask are not ours to stop for. Both sides are
; compared in their long, canonical form.
!macro ZELVANE_RUNNING_IN UN
Function ${UN}zelvaneRunningIn
    Exch $0
    Push $0
    Call ${UN}zelvaneCanonical
    Pop $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    Push $7
    Push $8
    StrCpy $8 ""
    ; Room for 8192 process numbers; the call says how many bytes it filled.
    System::Alloc 32768
    Pop $1
    System::Call "kernel32::K32EnumProcesses(p r1, i 32768, *i .r2) i .r3"
    IntCmp $3 0 done
    StrCpy $4 0
    next:
        IntCmp $4 $2 done 0 done
        IntPtrOp $5 $1 + $4
        IntOp $4 $4 + 4
        System::Call "*$5(i .r5)"
        ; PROCESS_QUERY_LIMITED_INFORMATION
        System::Call "kernel32::OpenProcess(i 0x1000, i 0, i r5) p .r6"
        IntPtrCmp $6 0 next
        StrCpy $7 ${NSIS_MAX_STRLEN}
        System::Call "kernel32::QueryFullProcessImageNameW(p r6, i 0, w .r5, *i r7) i .r3"
        System::Call "kernel32::CloseHandle(p r6)"
        IntCmp $3 0 next
        Push $5
        Call ${UN}zelvaneCanonical
        Pop $5
        ; StrCmp ignores case, as Windows' file names do.
        StrCmp $5 "$0\zelvane.exe" found
        StrCmp $5 "$0\TAVIK.EXE" found next
    found:
        StrCpy $8 $5
    done:
    System::Free $1
    StrCpy $0 $8
    Pop $8
    Pop $7
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
!macroend

; Pops a folder and what cannot be done ("installed", "uninstalled"); while
; a program runs from the folder, asks to close it and try again, and on
; Cancel (silently at once) stops with exit code 2, before anything changes.
!macro ZELVANE_STOP_IF_RUNNING UN
Function ${UN}zelvaneStopIfRunning
    Exch $0 ; what
    Exch
    Exch $1 ; folder
    Push $2
    again:
        Push $1
        Call ${UN}zelvaneRunningIn
        Pop $2
        StrCmp $2 "" free
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Zelvane cannot be $0 while it is running:$\n$\n$2$\n$\nClose Zelvane and every TAVIK.EXE window, then choose Retry." \
            /SD IDCANCEL IDRETRY again
        SetErrorLevel 2
        Abort "Zelvane is running from $1: nothing was changed."
    free:
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend

!insertmacro ZELVANE_CANONICAL ""
!insertmacro ZELVANE_CANONICAL "un."
!insertmacro ZELVANE_RUNNING_IN ""
!insertmacro ZELVANE_RUNNING_IN "un."
!insertmacro ZELVANE_STOP_IF_RUNNING ""
!insertmacro ZELVANE_STOP_IF_RUNNING "un."

; An earlier installation, found by its Add/Remove Programs entry, is
; uninstalled first, as the user agrees (silently, always), once nothing runs
; from its folder either, whether it is in this installation's folder or
; another: one installation at a time. Its uninstaller runs in place (_?=) so
; that its exit code is its own; on a failure nothing is installed. An entry
; whose uninstaller has gone is removed (install-folder.nsh).
Function zelvaneUninstallEarlier
    Push $0
    Push $1
    Push $2
    ReadRegStr $0 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvane" "UninstallString"
    StrCmp $0 "" none
    StrCpy $1 $0 1
    StrCmp $1 '"' 0 +2
        StrCpy $0 $0 "" 1
    StrCpy $1 $0 1 -1
    StrCmp $1 '"' 0 +2
        StrCpy $0 $0 -1
    StrLen $1 "\Uninstall.exe"
    StrCpy $1 $0 -$1
    IfFileExists $0 present
        Call zelvaneForgetRegistration
        Goto none
    present:
    Push $1
    Push "installed"
    Call zelvaneStopIfRunning
    MessageBox MB_YESNOCANCEL|MB_ICONEXCLAMATION \
        "Zelvane is already installed.$\n$\nDo you want to uninstall the old version before installing the new one?" \
        /SD IDYES IDYES uninstall IDNO none
    SetErrorLevel 1
    Abort
    uninstall:
    ClearErrors
    ExecWait '"$0" /S _?=$1' $2
    IfErrors failed
    IntCmp $2 0 0 failed failed
        ; Run in place, the uninstaller cannot remove itself: removed here,
        ; and its folder once empty, so that an installation into another
        ; folder leaves nothing of the earlier one.
        Delete $0
        RMDir $1
        Goto none
    failed:
        SetErrorLevel 2
        Abort "Uninstalling the earlier version failed: nothing was installed."
    none:
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Installing silently, the folder given with /D= is the one installed into,
; in its long, canonical form. The installer itself takes only a full path
; with "\" and puts anything else aside for its default folder, which it has
; made by now: that folder goes again if it is empty, and a /D= that names no
; full path stops the installer with exit code 2 before anything is
; installed.
Function zelvaneFolderAsGiven
    IfSilent +2
    Return
    Push $0
    Push $1
    Push $2
    Push $3
    ; The installer's own copy of its command line has /D= cut off.
    System::Call "kernel32::GetCommandLineW() w .r0"
    StrLen $1 $0
    StrCpy $2 0
    search:
        IntCmp $2 $1 given 0 given
        StrCpy $3 $0 4 $2
        StrCmpS $3 " /D=" found
        IntOp $2 $2 + 1
        Goto search
    found:
        IntOp $2 $2 + 4
        StrCpy $0 $0 "" $2
        ; A drive's full path, or a share's.
        StrCpy $3 $0 2 1
        StrCmp $3 ":\" full
        StrCmp $3 ":/" full
        StrCpy $3 $0 2
        StrCmp $3 "\\" full
        StrCmp $3 "//" full
        MessageBox MB_OK|MB_ICONSTOP "The folder given with /D= is not a full path: $0" /SD IDOK
        ; The output folder is the current folder, which cannot be removed.
        SetOutPath $TEMP
        RMDir $INSTDIR
        SetErrorLevel 2
        Abort "The folder given with /D= is not a full path: nothing was installed."
    full:
        Push $0
        Call zelvaneCanonical
        Pop $0
        StrCmpS $0 $INSTDIR given
        SetOutPath $0
        RMDir $INSTDIR
        StrCpy $INSTDIR $0
    given:
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
