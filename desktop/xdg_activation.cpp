// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "xdg_activation.h"

#include <QWidget>

#ifdef ZELVANE_WAYLAND
#include "xdg-activation-v1-client-protocol.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <poll.h>

#include <cerrno>
#include <string_view>
#endif

namespace zelvane {

#ifdef ZELVANE_WAYLAND
namespace {

// How long a press may wait for the compositor's token: two round trips,
// which a busy compositor was seen to take more than a second over. Without
// the token the encoder's window may not get the focus, so the press waits
// for it rather than give up early; the deadline only stops a compositor
// that does not answer at all from freezing the main window.
constexpr int tokenDeadlineMs = 5000;

// Our own objects, on an event queue of our own so that the toolkit's
// dispatching never sees them.
struct WaylandSession
{
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_display *wrapper = nullptr;
    wl_registry *registry = nullptr;
    xdg_activation_v1 *activation = nullptr;
    wl_seat *seat = nullptr;
    uint32_t activationName = 0;
    uint32_t seatName = 0;

    ~WaylandSession()
    {
        if (seat)
            wl_proxy_destroy(reinterpret_cast<wl_proxy *>(seat));
        if (activation)
            xdg_activation_v1_destroy(activation);
        if (registry)
            wl_registry_destroy(registry);
        if (wrapper)
            wl_proxy_wrapper_destroy(wrapper);
        if (queue)
            wl_event_queue_destroy(queue);
    }
};

void registryGlobal(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t)
{
    auto *session = static_cast<WaylandSession *>(data);
    const std::string_view which = interface;
    if (which == xdg_activation_v1_interface.name)
        session->activationName = name;
    else if (which == wl_seat_interface.name && session->seatName == 0)
        session->seatName = name;
}

void registryGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

void syncDone(void *data, wl_callback *, uint32_t)
{
    *static_cast<bool *>(data) = true;
}

const wl_callback_listener syncListener = {syncDone};

void tokenDone(void *data, xdg_activation_token_v1 *, const char *token)
{
    *static_cast<std::string *>(data) = token;
}

const xdg_activation_token_v1_listener tokenListener = {tokenDone};

// Dispatches our queue until `done` says so or the deadline passes. Reads
// from the socket the way libwayland lets several threads share it.
template<typename Done>
bool dispatchUntil(wl_display *display, wl_event_queue *queue, Done done, const QDeadlineTimer &deadline)
{
    while (!done()) {
        if (wl_display_prepare_read_queue(display, queue) != 0) {
            if (wl_display_dispatch_queue_pending(display, queue) < 0)
                return false;
            continue;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        pollfd descriptor = {wl_display_get_fd(display), POLLIN, 0};
        const qint64 remaining = deadline.remainingTime();
        const int ready = remaining == 0 ? 0 : poll(&descriptor, 1, static_cast<int>(remaining));
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR)
                continue;
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_queue_pending(display, queue) < 0)
            return false;
    }
    return true;
}

} // namespace
#endif

std::string xdgActivationToken([[maybe_unused]] QWidget *window, [[maybe_unused]] const std::string &appId)
{
#ifdef ZELVANE_WAYLAND
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!native || !handle)
        return {};
    WaylandSession session;
    session.display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
    auto *surface = static_cast<wl_surface *>(native->nativeResourceForWindow("surface", handle));
    if (!session.display || !surface)
        return {};

    const QDeadlineTimer deadline(tokenDeadlineMs);
    session.queue = wl_display_create_queue(session.display);
    session.wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(session.display));
    if (!session.queue || !session.wrapper)
        return {};
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(session.wrapper), session.queue);
    session.registry = wl_display_get_registry(session.wrapper);
    wl_registry_add_listener(session.registry, &registryListener, &session);
    bool synced = false;
    wl_callback *sync = wl_display_sync(session.wrapper);
    wl_callback_add_listener(sync, &syncListener, &synced);
    const bool listed = dispatchUntil(session.display, session.queue, [&] { return synced; }, deadline);
    wl_callback_destroy(sync);
    // A compositor without the protocol (weston 10) simply has no token to give.
    if (!listed || session.activationName == 0)
        return {};

    session.activation = static_cast<xdg_activation_v1 *>(
        wl_registry_bind(session.registry, session.activationName, &xdg_activation_v1_interface, 1));
    // The toolkit knows the serial of the input event being handled; it asks
    // its own seat for it, which exists whenever the compositor lists one.
    uint32_t serial = 0;
    if (session.seatName != 0) {
        session.seat = static_cast<wl_seat *>(
            wl_registry_bind(session.registry, session.seatName, &wl_seat_interface, 1));
        serial = static_cast<uint32_t>(reinterpret_cast<quintptr>(native->nativeResourceForIntegration("serial")));
    }

    std::string token;
    xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(session.activation);
    xdg_activation_token_v1_add_listener(request, &tokenListener, &token);
    if (session.seat && serial != 0)
        xdg_activation_token_v1_set_serial(request, serial, session.seat);
    xdg_activation_token_v1_set_app_id(request, appId.c_str());
    xdg_activation_token_v1_set_surface(request, surface);
    xdg_activation_token_v1_commit(request);
    dispatchUntil(session.display, session.queue, [&] { return !token.empty(); }, deadline);
    xdg_activation_token_v1_destroy(request);
    wl_display_flush(session.display);
    return token;
#else
    return {};
#endif
}

} // namespace zelvane
