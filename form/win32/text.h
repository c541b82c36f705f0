// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "utf16.h"

#include <windows.h>

#include <string>

namespace zelvane::win32 {

// A window's whole text, however long.
std::wstring windowText(HWND window);

} // namespace zelvane::win32
