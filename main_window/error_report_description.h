// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "window_description.h"

// The ERROR box that says why the encoder could not be started, as every
// toolkit's form shows it.
namespace zelvane::description::error_report {

inline constexpr MessageBox box = {"ErrorReport", "ERROR", "Text", "Ok", "&OK"};

// The frame every form gives the box: a fixed dialog's, out of the task bar.
inline constexpr Window frame = {
    box.className, box.title, 0, 0, Border::FixedDialog, Placement::SystemDefault, false, {},
};

} // namespace zelvane::description::error_report
