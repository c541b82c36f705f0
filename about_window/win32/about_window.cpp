// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "about_window.h"

#include "about_window_description.h"

using Id = zelvane::description::about_window::Id;

FrmAbout::FrmAbout(HWND owner)
    : FormWindow(zelvane::description::about_window::window())
    , owner_(owner)
{
}

bool FrmAbout::create()
{
    if (!FormWindow::create(owner_))
        return false;
    Picture1 = control(Id::Picture1);
    Label1 = control(Id::Label1);
    Label3 = control(Id::Label3);
    Label4 = control(Id::Label4);
    CommandOk = control(Id::CommandOk);
    return true;
}

LRESULT FrmAbout::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (controlOf<Id>(wParam) == Id::CommandOk && HIWORD(wParam) == BN_CLICKED)
            CommandOk_Click();
        else if (LOWORD(wParam) == IDCANCEL) // Escape
            close();
        return 0;
    case WM_CLOSE: // the close box, the system menu's Close, Alt+F4
        close();
        return 0;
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
