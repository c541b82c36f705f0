// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "startup_notification.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef TAVIK_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace tavik {

void markStartupWindow([[maybe_unused]] QWidget *window, [[maybe_unused]] const QByteArray &startupId)
{
#ifdef TAVIK_XCB
    if (startupId.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto intern = [connection](const char *name, uint16_t length) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name),
                                                               nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    };
    const xcb_atom_t property = intern("_NET_STARTUP_ID", 15);
    const xcb_atom_t utf8 = intern("UTF8_STRING", 11);
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const auto native = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, property, utf8, 8,
                        static_cast<uint32_t>(startupId.size()), startupId.constData());
    xcb_flush(connection);
#endif
}

} // namespace tavik
