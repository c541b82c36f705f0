// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "error_report.h"

#include "error_report_description.h"
#include "utf16.h"

namespace zelvane::win32 {

void showErrorReport(HWND owner, const std::wstring &text)
{
    // The system's own box: one OK, no icon; MB_SYSTEMMODAL keeps it above
    // every window, and the owner takes no input until it is answered. Its
    // button is the system's, captioned in the system's language.
    const std::wstring title = toWide(description::error_report::box.title);
    MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_SYSTEMMODAL);
}

} // namespace zelvane::win32
