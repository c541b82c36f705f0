// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

// The per-monitor DPI functions of Windows 10 1607 and later, looked up at run
// time: the program still starts on a system without them, and then uses the
// system DPI and the older functions, scaled.
namespace zelvane::win32 {

UINT windowDpi(HWND window);

// The outer rectangle for a client area of this size, at this DPI.
RECT outerRect(SIZE client, DWORD style, DWORD exStyle, UINT dpi);

// The system's message font, sized for this DPI.
LOGFONTW messageFont(UINT dpi);

int systemMetric(int index, UINT dpi);

} // namespace zelvane::win32
