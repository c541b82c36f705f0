// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "window_description.h"

// The About window FrmAbout, as every toolkit's form builds it. The labels'
// texts come from the product's data; their widths are those of these texts in
// the default dialog font, and each form sizes a label to fit its text.
namespace zelvane::description::about_window {

// Its controls, in the order of window().controls.
enum class Id : std::size_t { Picture1, Label1, Label3, Label4, CommandOk, count };

const Window &window();

} // namespace zelvane::description::about_window
