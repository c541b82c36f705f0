// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "icon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
#include "zelvane.xpm"
}

namespace zelvane {

namespace {

// The XPM is ours and fixed: 32x32, one character per pixel, the colour "None"
// transparent and every other colour black.
IconBitmap parseXpm(const char *const *xpm)
{
    int width = 0, height = 0, colours = 0, perPixel = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 || width != IconBitmap::size
        || height != IconBitmap::size || perPixel != 1) {
        std::fputs("zelvane: the compiled-in icon is malformed\n", stderr);
        std::abort();
    }
    char transparent = 0;
    for (int i = 1; i <= colours; ++i) {
        if (std::strstr(xpm[i], " c None"))
            transparent = xpm[i][0];
    }
    IconBitmap bitmap;
    for (int row = 0; row < height; ++row) {
        const char *line = xpm[1 + colours + row];
        for (int column = 0; column < width; ++column)
            bitmap.bits[static_cast<std::size_t>(row * width + column)] = line[column] != transparent;
    }
    return bitmap;
}

} // namespace

const IconBitmap &programIcon()
{
    static const IconBitmap icon = parseXpm(zelvane_xpm);
    return icon;
}

} // namespace zelvane
