/* SPDX-FileCopyrightText: 2026 The Zelvane developers
 * SPDX-License-Identifier: MIT
 *
 * The floor of a Win32 program's start, for bench/windows_start.sh: a window
 * of the main window's frame and client size with a text box and a button,
 * the focus in the box, and a message loop through the dialog manager. No
 * font, icon or DPI handling. Built twice: as it stands, and with the common
 * controls version 6 manifest (MINIMAL_COMMON_CONTROLS_6), which also loads
 * them as zelvane.exe does.
 */
#include <windows.h>
#ifdef MINIMAL_COMMON_CONTROLS_6
#include <commctrl.h>
#endif

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command, int show)
{
    (void)previous;
    (void)command;
#ifdef MINIMAL_COMMON_CONTROLS_6
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
#endif
    WNDCLASSEXW window_class = {sizeof window_class};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(NULL, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    window_class.hbrBackground = (HBRUSH)(INT_PTR)(COLOR_BTNFACE + 1);
    window_class.lpszClassName = L"MinimalWindow";
    RegisterClassExW(&window_class);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer = {0, 0, 273, 79};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_APPWINDOW);
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"MinimalWindow", L"Minimal", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  outer.right - outer.left, outer.bottom - outer.top, NULL, NULL, instance, NULL);
    HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 16,
                               16, 241, 19, window, (HMENU)(INT_PTR)1, instance, NULL);
    CreateWindowExW(0, L"BUTTON", L"&OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 80, 48, 57, 25, window,
                    (HMENU)(INT_PTR)2, instance, NULL);
    ShowWindow(window, show);
    SetFocus(box);

    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
