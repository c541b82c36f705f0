// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "about_window.h"

#include "about_window_description.h"
#include "icon_win32.h"

namespace {

// A fixed dialog frame with caption, system menu and close box. Owned by MAIN,
// so it has no button in the task bar.
constexpr DWORD aboutStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD aboutExStyle = WS_EX_DLGMODALFRAME;

RECT workArea(HWND window)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

} // namespace

FrmAbout::FrmAbout(HWND owner)
    : FormWindow(zelvane::form::about_window::window())
    , owner_(owner)
{
}

bool FrmAbout::create()
{
    // Created on the owner's monitor, so that it takes that monitor's DPI, and
    // then centred there.
    const RECT area = workArea(owner_);
    if (!FormWindow::create(owner_, aboutStyle, aboutExStyle, {area.left, area.top}))
        return false;
    Picture1 = control("Picture1");
    Label1 = control("Label1");
    Label3 = control("Label3");
    Label4 = control("Label4");
    CommandOk = control("CommandOk");
    const SIZE size = outerSize();
    SetWindowPos(hwnd(), nullptr, area.left + (area.right - area.left - size.cx) / 2,
                 area.top + (area.bottom - area.top - size.cy) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(CommandOk), TRUE);
    return true;
}

LRESULT FrmAbout::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (const auto *c = controlOf(wParam); c && c->name == "CommandOk" && HIWORD(wParam) == BN_CLICKED)
            CommandOk_Click();
        else if (LOWORD(wParam) == IDCANCEL) // Escape
            close();
        return 0;
    case WM_CLOSE: // the close box, the system menu's Close, Alt+F4
        close();
        return 0;
    case WM_DRAWITEM: {
        const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        if (item->hwndItem != Picture1)
            break;
        FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
        zelvane::win32::drawProgramIcon(item->hDC, item->rcItem);
        return TRUE;
    }
    default:
        break;
    }
    return FormWindow::handleMessage(message, wParam, lParam);
}

void FrmAbout::close()
{
    // The owner is enabled first, so that it is the window activated next.
    EnableWindow(owner_, TRUE);
    DestroyWindow(hwnd());
}

void FrmAbout::CommandOk_Click()
{
    close();
}

namespace zelvane::win32 {

void openAboutWindow(HWND owner)
{
    FrmAbout about(owner);
    if (!about.create())
        return;
    EnableWindow(owner, FALSE);
    ShowWindow(about.hwnd(), SW_SHOW);
    MSG message;
    while (about.isOpen()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT ends the program's own loop too.
            if (got == 0)
                PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!IsDialogMessageW(about.hwnd(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    EnableWindow(owner, TRUE);
}

} // namespace zelvane::win32
