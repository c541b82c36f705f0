// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zelvane::win32 {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view wide);

// A window's whole text, however long.
std::wstring windowText(HWND window);

} // namespace zelvane::win32
