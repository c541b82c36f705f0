// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "icon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {
#include "zelvane.xpm"
}

namespace zelvane {

namespace {

// The numbers at the start of `text`, each after blanks; false if there are
// fewer. Read without the C library's scanf, which would take a tenth of the
// Windows program's size.
template<std::size_t count>
bool readNumbers(const char *text, int (&numbers)[count])
{
    const char *const end = text + std::strlen(text);
    for (int &number : numbers) {
        while (text != end && *text == ' ')
            ++text;
        const auto [next, error] = std::from_chars(text, end, number);
        if (error != std::errc{})
            return false;
        text = next;
    }
    return true;
}

// The XPM is ours and fixed: 32x32, one character per pixel, the colour "None"
// transparent and every other colour black.
IconBitmap parseXpm(const char *const *xpm)
{
    int numbers[4] = {};
    const bool read = readNumbers(xpm[0], numbers);
    const auto [width, height, colours, perPixel] = numbers;
    if (!read || width != IconBitmap::size || height != IconBitmap::size || perPixel != 1) {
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

namespace {

// WCAG 2's relative luminance.
double luminance(Rgb colour)
{
    const auto linear = [](unsigned char channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

} // namespace

double contrastRatio(Rgb first, Rgb second)
{
    const double a = luminance(first), b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Rgb iconInk(Rgb background, Rgb text)
{
    constexpr Rgb black{0, 0, 0}, white{255, 255, 255};
    if (contrastRatio(black, background) >= iconContrast)
        return black;
    if (contrastRatio(text, background) >= iconContrast)
        return text;
    return contrastRatio(white, background) > contrastRatio(black, background) ? white : black;
}

} // namespace zelvane
