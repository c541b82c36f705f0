// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

namespace zelvane {

// Whether the Wayland compositor draws the windows' title bars: it offers
// xdg-decoration (KWin, sway; weston and mutter do not) and answers a window
// that leaves the choice to it with "server side" (KWin without its
// decoration plugin answers "client side"). The toolkit leaves it the choice
// for every window with a frame. False elsewhere than on Wayland. Asked of the
// compositor once; the answer is kept.
bool compositorDrawsTitleBars();

} // namespace zelvane
