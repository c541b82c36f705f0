// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "error_report.h"

namespace zelvane::win32 {

void showErrorReport(HWND owner, const std::wstring &text)
{
    // The system's own box: one OK, no icon; MB_SYSTEMMODAL keeps it above
    // every window, and the owner takes no input until it is answered.
    MessageBoxW(owner, text.c_str(), L"ERROR", MB_OK | MB_SYSTEMMODAL);
}

} // namespace zelvane::win32
