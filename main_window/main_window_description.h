// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "window_description.h"
#include "zelvane/product.h"

#include <iterator>

// The main window MAIN, as every toolkit's form builds it.
namespace zelvane::description::main_window {

// Its controls, in the order of `controls`.
enum class Id : std::size_t { Frame1, FileName, Command1, Command2, Command3, count };

inline constexpr Control controls[] = {
    {"Frame1", Kind::GroupBox, "Filename:", 120, 0, 3855, 615, 4},
    {"FileName", Kind::TextBox, "", 120, 240, 3615, 285, 0, index(Id::Frame1)},
    {"Command1", Kind::PushButton, "&OK", 1200, 720, 855, 375, 1, noParent, true},
    {"Command2", Kind::PushButton, "E&xit", 2160, 720, 855, 375, 2},
    {"Command3", Kind::PushButton, "&About", 3120, 720, 855, 375, 3},
};
static_assert(std::size(controls) == index(Id::count), "one control for each Id, in the same order");

inline constexpr Window window = {
    "MAIN", product::name, 4095, 1185, Border::FixedSingle, Placement::SystemDefault, true, controls,
};

} // namespace zelvane::description::main_window
