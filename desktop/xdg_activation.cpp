// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "focus_handover.h"

#include <QWidget>

#ifdef ZELVANE_FOCUS_HANDOVER
#include "xdg-activation-v1-client-protocol.h"
#include "zelvane/product.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#endif

namespace zelvane {

#ifdef ZELVANE_FOCUS_HANDOVER
namespace {

// How long a press may wait for the compositor's token: two round trips,
// which a busy compositor was seen to take more than a second over. Without
// the token the encoder's window may not get the focus, so the press waits
// for it rather than give up early; the deadline only stops a compositor
// that does not answer at all from freezing the main window.
constexpr int tokenDeadlineMs = 5000;

// --- Wayland: xdg-activation-v1 ---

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

std::string waylandToken(QWidget *window)
{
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
    xdg_activation_token_v1_set_app_id(request, TAVIK_APP_ID);
    xdg_activation_token_v1_set_surface(request, surface);
    xdg_activation_token_v1_commit(request);
    dispatchUntil(session.display, session.queue, [&] { return !token.empty(); }, deadline);
    xdg_activation_token_v1_destroy(request);
    wl_display_flush(session.display);
    return token;
}

// --- X11: startup notification ---

// Appends `value` in double quotes, with backslashes before quotes and
// backslashes, as the startup-notification messages write values.
void appendQuoted(std::string &message, std::string_view key, std::string_view value)
{
    message.append(" ").append(key).append("=\"");
    for (const char c : value) {
        if (c == '"' || c == '\\')
            message.push_back('\\');
        message.push_back(c);
    }
    message.push_back('"');
}

xcb_atom_t internAtom(xcb_connection_t *connection, std::string_view name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()),
                                                            name.data());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Sends `message` with its closing NUL to the root window, 20 bytes an event:
// the first of type _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO.
void sendStartupMessage(xcb_connection_t *connection, xcb_window_t root, const std::string &message)
{
    static const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    static const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");
    // The messages need a window of ours to come from; one is enough.
    static const xcb_window_t sender = [&] {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, -100, -100, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        return window;
    }();
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;
    const std::size_t total = message.size() + 1;
    for (std::size_t offset = 0; offset < total; offset += 20) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.c_str() + offset, std::min<std::size_t>(20, total - offset));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    xcb_flush(connection);
}

std::string x11StartupId(QWidget *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!native || !x11 || !screen)
        return {};
    xcb_connection_t *connection = x11->connection();
    // The X server time of the user's last key press or click: the one being
    // handled now.
    auto time = static_cast<uint32_t>(
        reinterpret_cast<quintptr>(native->nativeResourceForScreen("appusertime", screen)));
    if (time == 0)
        time = static_cast<uint32_t>(reinterpret_cast<quintptr>(native->nativeResourceForScreen("apptime", screen)));
    const auto root = static_cast<xcb_window_t>(
        reinterpret_cast<quintptr>(native->nativeResourceForScreen("rootwindow", screen)));
    if (!connection || root == XCB_WINDOW_NONE)
        return {};
    int screenNumber = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it), ++screenNumber) {
        if (it.data->root == root)
            break;
    }

    static std::atomic<unsigned> launches = 0;
    const std::string id = std::string(product::name) + '-' + std::to_string(getpid()) + '-'
        + std::to_string(++launches) + '-' + std::string(encoderProgram) + "_TIME" + std::to_string(time);
    std::string message = "new:";
    appendQuoted(message, "ID", id);
    appendQuoted(message, "NAME", encoderProgram);
    appendQuoted(message, "BIN", encoderProgram);
    appendQuoted(message, "ICON", product::appId);
    appendQuoted(message, "WMCLASS", encoderProgram);
    message.append(" SCREEN=").append(std::to_string(screenNumber));
    message.append(" TIMESTAMP=").append(std::to_string(time));
    sendStartupMessage(connection, root, message);
    return id;
}

} // namespace
#endif

std::vector<EnvironmentEntry> focusHandOver([[maybe_unused]] QWidget *window)
{
    std::vector<EnvironmentEntry> entries;
#ifdef ZELVANE_FOCUS_HANDOVER
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) {
        if (std::string token = waylandToken(window); !token.empty())
            entries.push_back({"XDG_ACTIVATION_TOKEN", std::move(token)});
    } else if (platform == QLatin1String("xcb")) {
        if (std::string id = x11StartupId(window); !id.empty())
            entries.push_back({"DESKTOP_STARTUP_ID", std::move(id)});
    }
#endif
    return entries;
}

} // namespace zelvane
