// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "form_win32.h"

// The About window: the program icon, name and version, author and copyright.
class FrmAbout final : public zelvane::win32::FormWindow
{
public:
    explicit FrmAbout(HWND owner);

    // Creates the window centred on the work area of the owner's monitor,
    // not yet shown.
    bool create();
    bool isOpen() const { return hwnd() != nullptr; }

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void close();

    void CommandOk_Click();

    HWND owner_;

    HWND Picture1 = nullptr;
    HWND Label1 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND CommandOk = nullptr;
};

namespace zelvane::win32 {

// Opens a fresh About window modally over `owner` and returns once it has
// closed; the window is destroyed then.
void openAboutWindow(HWND owner);

} // namespace zelvane::win32
