// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "encode_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "handles.h"

#include <string>

namespace tavik {

// The encoder's window on Windows: a dialog that comes up in front with the
// focus, encodes the file on a thread of its own (with a progress bar for a
// large file), then shows the result or the failure above a Close button.
// Enter, Escape, Close and the close box end it; closing it early cancels.
class ResultWindow
{
public:
    explicit ResultWindow(std::wstring fileName);
    ~ResultWindow();
    ResultWindow(const ResultWindow &) = delete;
    ResultWindow &operator=(const ResultWindow &) = delete;

    // Shows the window until it is closed; true when the file was encoded.
    bool exec();

private:
    static INT_PTR CALLBACK dialogProc(HWND, UINT, WPARAM, LPARAM);
    static DWORD WINAPI work(void *self);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void onInit();
    void onFinished();
    void onTimer();
    void close();
    void makeFonts();
    void layout(int summaryLines, bool withMorse);
    void centre();

    std::wstring fileName_;
    std::wstring shownName_;
    std::wstring shownAmount_; // the amount read, as shown while the size is not known
    Progress progress_;
    FileResult result_;
    zelvane::win32::UniqueHandle worker_;
    bool done_ = false;
    HWND window_ = nullptr;
    zelvane::win32::UniqueFont bold_;
    zelvane::win32::UniqueFont fixed_;
    int summaryLines_ = 1;
};

} // namespace tavik
