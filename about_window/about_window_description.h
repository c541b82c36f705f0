// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "window_description.h"

// The About window FrmAbout, as every toolkit's form builds it. The labels'
// texts come from the product's data; their widths are those of these texts in
// the default dialog font, and each form sizes a label to fit its text.
namespace zelvane::form::about_window {

const Window &window();

} // namespace zelvane::form::about_window
