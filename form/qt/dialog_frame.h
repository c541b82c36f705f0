// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <Qt>

namespace zelvane {

// The frame of a dialog that no description holds, the ERROR box: a title
// and a close box, no minimise or maximise button, as windowFlags() gives a
// described dialog with a fixed dialog border.
inline constexpr Qt::WindowFlags dialogFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

} // namespace zelvane
