// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "xdg_decoration.h"

#include "wayland_queue.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QDeadlineTimer>

#include <wayland-client.h>

namespace zelvane {

namespace {

// What the compositor said of a window that was never shown.
struct Answer
{
    bool configured = false;
    uint32_t mode = 0;
};

void ping(void *, xdg_wm_base *base, uint32_t serial)
{
    xdg_wm_base_pong(base, serial);
}

void surfaceConfigure(void *data, xdg_surface *, uint32_t)
{
    static_cast<Answer *>(data)->configured = true;
}

void toplevelConfigure(void *, xdg_toplevel *, int32_t, int32_t, wl_array *) {}

void toplevelClose(void *, xdg_toplevel *) {}

void decorationConfigure(void *data, zxdg_toplevel_decoration_v1 *, uint32_t mode)
{
    static_cast<Answer *>(data)->mode = mode;
}

const xdg_wm_base_listener baseListener = {ping};
const xdg_surface_listener surfaceListener = {surfaceConfigure};
// Bound at version 1: the events of later versions never come.
const xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, nullptr, nullptr};
const zxdg_toplevel_decoration_v1_listener decorationListener = {decorationConfigure};

template<typename Proxy>
Proxy *bind(WaylandQueue &queue, const wl_interface &interface)
{
    return static_cast<Proxy *>(wl_registry_bind(queue.registry(), queue.global(interface.name), &interface, 1));
}

// Offering the protocol is not drawing the bars: KWin without its
// decoration plugin offers it and answers every window "client side". So the
// compositor is asked about a window of our own that is never shown (no
// buffer is attached, so nothing appears), in the toolkit's words: the mode
// left to the compositor. Its first configure carries the answer.
bool askCompositor()
{
    const QDeadlineTimer deadline(5000);
    WaylandQueue queue;
    if (!queue.listGlobals(deadline))
        return false;
    for (const wl_interface *needed :
         {&wl_compositor_interface, &xdg_wm_base_interface, &zxdg_decoration_manager_v1_interface}) {
        if (queue.global(needed->name) == 0)
            return false;
    }
    auto *compositor = bind<wl_compositor>(queue, wl_compositor_interface);
    auto *base = bind<xdg_wm_base>(queue, xdg_wm_base_interface);
    auto *manager = bind<zxdg_decoration_manager_v1>(queue, zxdg_decoration_manager_v1_interface);
    xdg_wm_base_add_listener(base, &baseListener, nullptr);

    Answer answer;
    wl_surface *surface = wl_compositor_create_surface(compositor);
    xdg_surface *shellSurface = xdg_wm_base_get_xdg_surface(base, surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, &answer);
    xdg_toplevel *toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, nullptr);
    zxdg_toplevel_decoration_v1 *decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(manager, toplevel);
    zxdg_toplevel_decoration_v1_add_listener(decoration, &decorationListener, &answer);
    zxdg_toplevel_decoration_v1_unset_mode(decoration);
    wl_surface_commit(surface);
    queue.dispatchUntil([&] { return answer.configured; }, deadline);

    // The decoration before its window, the roles before the surface, the
    // shell once it has no surfaces left.
    zxdg_toplevel_decoration_v1_destroy(decoration);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shellSurface);
    wl_surface_destroy(surface);
    zxdg_decoration_manager_v1_destroy(manager);
    xdg_wm_base_destroy(base);
    wl_compositor_destroy(compositor);
    wl_display_flush(queue.display());
    return answer.mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}

} // namespace

bool compositorDrawsTitleBars()
{
    // Asked once, at start; the toolkit made several round trips already.
    static const bool drawn = askCompositor();
    return drawn;
}

} // namespace zelvane
