// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "window_description.h"
#include "zelvane/product.h"

#include <array>

// The main window MAIN, as every toolkit's form builds it.
namespace zelvane::form::main_window {

inline constexpr std::array<Control, 5> controls = {{
    {"Frame1", Kind::GroupBox, "Filename:", 120, 0, 3855, 615, 4},
    {"FileName", Kind::TextBox, "", 120, 240, 3615, 285, 0, "Frame1"},
    {"Command1", Kind::PushButton, "&OK", 1200, 720, 855, 375, 1, {}, true},
    {"Command2", Kind::PushButton, "E&xit", 2160, 720, 855, 375, 2},
    {"Command3", Kind::PushButton, "&About", 3120, 720, 855, 375, 3},
}};

inline constexpr Window window = {
    "MAIN", product::name, 4095, 1185, Border::FixedSingle, Placement::SystemDefault, true, controls,
};

} // namespace zelvane::form::main_window
