// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "xdg_decoration.h"

#ifdef ZELVANE_WAYLAND
#include "wayland_queue.h"

#include <QDeadlineTimer>
#endif

namespace zelvane {

bool compositorDrawsTitleBars()
{
#ifdef ZELVANE_WAYLAND
    // One round trip, at start; the toolkit made several already.
    static const bool offered = [] {
        WaylandQueue queue;
        return queue.listGlobals(QDeadlineTimer(5000)) && queue.global("zxdg_decoration_manager_v1") != 0;
    }();
    return offered;
#else
    return false;
#endif
}

} // namespace zelvane
