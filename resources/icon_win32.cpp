// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "icon_win32.h"

#include "icon.h"

namespace zelvane::win32 {

void drawProgramIcon(HDC dc, const RECT &rect)
{
    // Nearest neighbour: each device pixel takes the icon pixel it falls in,
    // so the picture stays hard-edged at any scale. Runs of black in a row
    // are filled at once.
    const IconBitmap &icon = programIcon();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return;
    const auto rgb = [](COLORREF colour) { return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)}; };
    const Rgb ink = iconInk(rgb(GetSysColor(COLOR_BTNFACE)), rgb(GetSysColor(COLOR_BTNTEXT)));
    HBRUSH black = CreateSolidBrush(RGB(ink.red, ink.green, ink.blue));
    for (int y = 0; y < height; ++y) {
        const int row = y * IconBitmap::size / height;
        for (int x = 0; x < width;) {
            if (!icon.black(row, x * IconBitmap::size / width)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && icon.black(row, x * IconBitmap::size / width))
                ++x;
            const RECT run = {rect.left + start, rect.top + y, rect.left + x, rect.top + y + 1};
            FillRect(dc, &run, black);
        }
    }
    DeleteObject(black);
}

} // namespace zelvane::win32
