; SPDX-FileCopyrightText: 2026 The Zelvane developers
; SPDX-License-Identifier: MIT
;
; For the installer and the uninstaller: whether zelvane.exe or TAVIK.EXE runs
; from a folder, and a stop while one does. Windows keeps a running program's
; file, so installing or uninstalling then would leave a mixed or half-removed
; folder behind.

; Pops a folder; pushes the path of a zelvane.exe or TAVIK.EXE that runs from
; it, or "" when none does. Every process is asked for its program's path;
; those it is not allowed to ask are not ours to stop for.
!macro ZELVANE_RUNNING_IN UN
Function ${UN}zelvaneRunningIn
    Exch $0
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

!insertmacro ZELVANE_RUNNING_IN ""
!insertmacro ZELVANE_RUNNING_IN "un."
!insertmacro ZELVANE_STOP_IF_RUNNING ""
!insertmacro ZELVANE_STOP_IF_RUNNING "un."

; An earlier installation, found by its Add/Remove Programs entry, is
; uninstalled first, as the user agrees (silently, always), once nothing runs
; from its folder either. Its uninstaller runs in place (_?=) so that its
; exit code is its own; on a failure nothing is installed.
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
    IntCmp $2 0 none
    failed:
        SetErrorLevel 2
        Abort "Uninstalling the earlier version failed: nothing was installed."
    none:
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
