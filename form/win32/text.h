// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "utf16.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace zelvane::win32 {

inline std::wstring wide(std::string_view utf8)
{
    return toWide(utf8);
}
inline std::string utf8(std::wstring_view wide)
{
    return toUtf8(wide);
}

// A window's whole text, however long.
std::wstring windowText(HWND window);

} // namespace zelvane::win32
