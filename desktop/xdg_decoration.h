// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

namespace zelvane {

// Whether the Wayland compositor offers to draw the windows' title bars
// (xdg-decoration: KWin, sway do; weston and mutter do not). The toolkit then
// asks for them itself for every window with a frame. False elsewhere than on
// Wayland. Asked of the compositor once; the answer is kept.
bool compositorDrawsTitleBars();

} // namespace zelvane
