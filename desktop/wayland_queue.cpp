// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "wayland_queue.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace zelvane {

namespace {

void registryGlobalRemove(void *, wl_registry *, uint32_t) {}

void syncDone(void *data, wl_callback *, uint32_t)
{
    *static_cast<bool *>(data) = true;
}

const wl_callback_listener syncListener = {syncDone};

} // namespace

void WaylandQueue::onGlobal(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t)
{
    static_cast<WaylandQueue *>(data)->globals_.emplace_back(interface, name);
}

WaylandQueue::WaylandQueue()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native)
        return;
    auto *display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
    if (!display)
        return;
    queue_ = wl_display_create_queue(display);
    // The queue is set on a wrapper, not on the display itself, which the toolkit shares. Objects
    // made through the wrapper start out on our queue, so none of their events can slip onto
    // another one first.
    wrapper_ = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    if (!queue_ || !wrapper_)
        return;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper_), queue_);
    // Set last: a non-null display_ tells listGlobals and dispatchUntil that queue and wrapper
    // both exist.
    display_ = display;
}

WaylandQueue::~WaylandQueue()
{
    if (registry_)
        wl_registry_destroy(registry_);
    if (wrapper_)
        wl_proxy_wrapper_destroy(wrapper_);
    if (queue_)
        wl_event_queue_destroy(queue_);
}

bool WaylandQueue::listGlobals(const QDeadlineTimer &deadline)
{
    if (!display_)
        return false;
    if (!registry_) {
        registry_ = wl_display_get_registry(wrapper_);
        static const wl_registry_listener listener = {onGlobal, registryGlobalRemove};
        wl_registry_add_listener(registry_, &listener, this);
    }
    bool synced = false;
    // The compositor handles requests in order, so once the sync is done the globals announced in
    // answer to the earlier registry request have arrived.
    wl_callback *sync = wl_display_sync(wrapper_);
    wl_callback_add_listener(sync, &syncListener, &synced);
    const bool listed = dispatchUntil([&] { return synced; }, deadline);
    // Needed after a timeout too: the listener points at synced in this frame, and a late answer
    // must not write there.
    wl_callback_destroy(sync);
    return listed;
}

uint32_t WaylandQueue::global(std::string_view interface) const
{
    const auto found = std::find_if(globals_.begin(), globals_.end(),
                                    [&](const auto &g) { return g.first == interface; });
    return found == globals_.end() ? 0 : found->second;
}

// Reads from the socket the way libwayland lets several threads share it.
bool WaylandQueue::dispatchUntil(const std::function<bool()> &done, const QDeadlineTimer &deadline)
{
    if (!display_)
        return false;
    while (!done()) {
        // Non-zero means that events already wait on our queue: they are dispatched and done() is
        // asked again before any sleep.
        if (wl_display_prepare_read_queue(display_, queue_) != 0) {
            if (wl_display_dispatch_queue_pending(display_, queue_) < 0)
                return false;
            continue;
        }
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return false;
        }
        pollfd descriptor = {wl_display_get_fd(display_), POLLIN, 0};
        // Recomputed each round, so interruptions do not extend the wait. A deadline that never
        // expires gives -1, which poll takes as no limit.
        const qint64 remaining = deadline.remainingTime();
        const int ready = remaining == 0 ? 0 : poll(&descriptor, 1, static_cast<int>(remaining));
        if (ready <= 0) {
            // A prepared read must end in a read or a cancel, or other threads reading this
            // connection would wait for it.
            wl_display_cancel_read(display_);
            if (ready < 0 && errno == EINTR)
                continue;
            return false;
        }
        // Reading sorts events onto the queues of their proxies, but only ours is dispatched here;
        // the toolkit's stay queued for its own loop.
        if (wl_display_read_events(display_) < 0 || wl_display_dispatch_queue_pending(display_, queue_) < 0)
            return false;
    }
    return true;
}

} // namespace zelvane
