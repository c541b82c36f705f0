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

} // namespace zelvane
