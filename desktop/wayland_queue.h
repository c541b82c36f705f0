// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDeadlineTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct wl_display;
struct wl_event_queue;
struct wl_registry;

namespace zelvane {

// Requests of our own on the toolkit's Wayland connection, on an event queue
// of our own so that the toolkit's dispatching never sees their events.
class WaylandQueue
{
public:
    // On the toolkit's connection; empty (no display) elsewhere than on Wayland.
    WaylandQueue();
    ~WaylandQueue();
    WaylandQueue(const WaylandQueue &) = delete;
    WaylandQueue &operator=(const WaylandQueue &) = delete;

    wl_display *display() const { return display_; }
    // Lists the compositor's globals; false when it did not
    // answer before the deadline or the connection failed.
    bool listGlobals(const QDeadlineTimer &deadline);
    // The registry name of the first global of this interface, or 0.
    uint32_t global(std::string_view interface) const;
    wl_registry *registry() const { return registry_; }
    // Proxies made from this are on our queue.
    wl_display *wrapper() const { return wrapper_; }
    // Dispatches our queue until `done` says so or the deadline passes.
    bool dispatchUntil(const std::function<bool()> &done, const QDeadlineTimer &deadline);

private:
    static void onGlobal(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t);

    wl_display *display_ = nullptr;
    wl_event_queue *queue_ = nullptr;
    wl_display *wrapper_ = nullptr;
    wl_registry *registry_ = nullptr;
    std::vector<std::pair<std::string, uint32_t>> globals_;
};

} // namespace zelvane
