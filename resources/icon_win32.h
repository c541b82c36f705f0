// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace zelvane::win32 {

// Draws the program icon into `rect`, each of its 32 x 32 pixels as a block of
// whole device pixels (nearest neighbour): hard-edged at any scale. Black on
// a light dialog colour (COLOR_BTNFACE); on a dark or high-contrast scheme in
// the colour that stands out there (iconInk, with the scheme's COLOR_BTNTEXT).
void drawProgramIcon(HDC dc, const RECT &rect);

} // namespace zelvane::win32
