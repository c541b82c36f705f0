// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "launch.h"
#include "main_window.h"

#include <windows.h>

#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    // Loads version 6 of the common controls, as the manifest asks.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    const auto launcher = zelvane::makeSystemLauncher();
    MAIN window(*launcher);
    if (!window.create())
        return 1;
    ShowWindow(window.hwnd(), show);

    // The dialog manager takes the window's keys first: Tab, Enter, access keys.
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (window.hwnd() && IsDialogMessageW(window.hwnd(), &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}
