// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <Qt>

namespace zelvane {

// The frame of the program's dialogs, the About window and the ERROR box: a
// title and a close box, no minimise or maximise button.
inline constexpr Qt::WindowFlags dialogFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

} // namespace zelvane
