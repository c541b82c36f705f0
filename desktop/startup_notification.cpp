// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "startup_notification.h"

#include <QWindow>

#include "x11_connection.h"

#include "zelvane/product.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace zelvane {

namespace {

// Speaks the X11 startup-notification protocol over the toolkit's own xcb connection, for a
// program being launched and for this program's own window. announceStartup() builds an id from
// the user's event time and broadcasts it; if the launch then fails, endStartup() has to be given
// that same id to withdraw it. Both go through sendStartupMessage(), which keeps its atoms and
// sender window for the life of the process. markStartupWindow() broadcasts nothing and sets a
// property on one window instead.
QScreen *screenOf(QWindow *window)
{
    return window ? window->screen() : QGuiApplication::primaryScreen();
}

// The native interface hands the window id back packed into a pointer, hence the two casts.
// Callers take XCB_WINDOW_NONE as the sign to give up.
xcb_window_t rootWindow(QScreen *screen)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native || !screen)
        return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(reinterpret_cast<quintptr>(native->nativeResourceForScreen("rootwindow", screen)));
}

// Appends `value` in double quotes, with backslashes before quotes and
// backslashes, as the startup-notification messages write values.
void appendQuoted(std::string &message, std::string_view key, std::string_view value)
{
    // The leading space separates this pair from what precedes it. Key NAME with value a"b appends
    // NAME="a\"b" after that space.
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
    // The 0 asks the server to create the atom if it does not exist yet, so XCB_ATOM_NONE comes
    // back only when the request itself fails. Waiting for the reply costs a round trip to the
    // server.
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
        // Override-redirect tells window managers to leave this window alone. It is also never
        // mapped, so it serves purely as an id for the messages to carry.
        const uint32_t overrideRedirect = 1;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, -100, -100, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        return window;
    }();
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;
    // The closing NUL counts, as it tells the receiver where the message ends. A message of 20
    // characters makes 21 bytes and so two events, the second carrying just the NUL.
    const std::size_t total = message.size() + 1;
    for (std::size_t offset = 0; offset < total; offset += 20) {
        // Zeroed for each round, so the unused bytes of a short last piece are NULs and not
        // leftovers.
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.c_str() + offset, std::min<std::size_t>(20, total - offset));
        // Sent to the clients that selected property changes on the root window, which is where
        // startup-notification listeners wait.
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    // xcb buffers requests; without the flush the events could stay in this process for some time.
    xcb_flush(connection);
}

} // namespace

std::string announceStartup(QWindow *window, std::string_view program)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    xcb_connection_t *connection = x11Connection();
    QScreen *screen = screenOf(window);
    if (!native || !connection || !screen)
        return {};
    // The X server time of the user's last key press or click: the one being
    // handled now.
    auto time = static_cast<uint32_t>(
        reinterpret_cast<quintptr>(native->nativeResourceForScreen("appusertime", screen)));
    // With no user input recorded, the toolkit's latest known server time stands in.
    if (time == 0)
        time = static_cast<uint32_t>(reinterpret_cast<quintptr>(native->nativeResourceForScreen("apptime", screen)));
    const xcb_window_t root = rootWindow(screen);
    if (root == XCB_WINDOW_NONE)
        return {};
    // The message wants the screen's number, not its root window, so the roots are counted until
    // one matches: the first screen is 0, the second 1.
    int screenNumber = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it), ++screenNumber) {
        if (it.data->root == root)
            break;
    }

    // Keeps ids distinct when one process launches the same program twice on the same event time.
    static std::atomic<unsigned> launches = 0;
    // For process 4242, its first launch, program "editor" and time 98765, the id is the product
    // name followed by "-4242-1-editor_TIME98765". The time has to stay last, after _TIME, because
    // that is where receivers parse it from.
    const std::string id = std::string(product::name) + '-' + std::to_string(getpid()) + '-'
        + std::to_string(++launches) + '-' + std::string(program) + "_TIME" + std::to_string(time);
    std::string message = "new:";
    appendQuoted(message, "ID", id);
    appendQuoted(message, "NAME", program);
    appendQuoted(message, "BIN", program);
    appendQuoted(message, "ICON", product::appId);
    appendQuoted(message, "WMCLASS", program);
    message.append(" SCREEN=").append(std::to_string(screenNumber));
    message.append(" TIMESTAMP=").append(std::to_string(time));
    sendStartupMessage(connection, root, message);
    return id;
}

// An empty id, as announceStartup() returns when it could announce nothing, makes this a no-op, so
// a caller can pass its result on unchecked.
void endStartup(QWindow *window, const std::string &id)
{
    xcb_connection_t *connection = x11Connection();
    const xcb_window_t root = rootWindow(screenOf(window));
    if (id.empty() || !connection || root == XCB_WINDOW_NONE)
        return;
    std::string message = "remove:";
    appendQuoted(message, "ID", id);
    sendStartupMessage(connection, root, message);
}

void markStartupWindow(QWindow *window, const QByteArray &startupId)
{
    xcb_connection_t *connection = x11Connection();
    if (startupId.isEmpty() || !connection)
        return;
    const xcb_atom_t property = internAtom(connection, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    // winId() creates the native window if there is none yet, which is what lets the property be
    // set before the window is shown. The window must not be null here, unlike in the two
    // functions above.
    const auto native = static_cast<xcb_window_t>(window->winId());
    // The 8 is the bits per element, so the length is counted in bytes; the property is stored
    // without a closing NUL.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, property, utf8, 8,
                        static_cast<uint32_t>(startupId.size()), startupId.constData());
    xcb_flush(connection);
}

} // namespace zelvane
