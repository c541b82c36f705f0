// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace zelvane::win32 {

// Shows the "ERROR" box with this text, system-modal, and returns when the
// user has answered it.
void showErrorReport(HWND owner, const std::wstring &text);

} // namespace zelvane::win32
