// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>

namespace zelvane {

// The program icon as a grid of black (true) and transparent (false) pixels.
struct IconBitmap
{
    static constexpr int size = 32;

    std::array<bool, size * size> bits{};

    bool black(int row, int column) const { return bits[static_cast<std::size_t>(row * size + column)]; }
};

// Parsed once from resources/zelvane.xpm, which is compiled in.
const IconBitmap &programIcon();

// An opaque colour, 8 bits a channel (sRGB).
struct Rgb
{
    unsigned char red = 0, green = 0, blue = 0;

    friend bool operator==(Rgb, Rgb) = default;
};

// The contrast ratio of two colours as WCAG 2 defines it: from 1 (the same
// luminance) to 21 (black on white).
double contrastRatio(Rgb first, Rgb second);

// The least contrast WCAG 2 asks of graphics against their background.
inline constexpr double iconContrast = 3.0;

// The colour to draw the pictogram in on `background`, where `text` is the
// palette's text colour there: black, as the icon is, wherever black stands
// out; on a dark or high-contrast palette the text colour, chosen by the
// user's scheme to stand out, or else white or black, whichever contrasts
// more.
Rgb iconInk(Rgb background, Rgb text);

} // namespace zelvane
