// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "form_win32.h"
#include "handles.h"

#include <string>

namespace zelvane {
class Launcher;
}

// The main window: a file name and three commands, OK, Exit and About.
class MAIN final : public zelvane::win32::FormWindow
{
public:
    explicit MAIN(zelvane::Launcher &launcher);

    // Creates the window where the system puts new windows, not yet shown.
    bool create();

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void loadIcons();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void FileName_Change();

    zelvane::Launcher &launcher_;
    zelvane::win32::UniqueIcon bigIcon_, smallIcon_;
    bool keepingOneLine_ = false; // while FileName_Change edits the box itself
    std::wstring fileNameBefore_; // FileName's text after the last change

    HWND Frame1 = nullptr;
    HWND FileName = nullptr;
    HWND Command1 = nullptr;
    HWND Command2 = nullptr;
    HWND Command3 = nullptr;
};
