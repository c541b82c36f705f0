// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "dialog_parent.h"

#include <QWidget>

#include <QFile>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <sys/socket.h>
#include <wayland-client.h>

namespace zelvane {

namespace {

// The name of the program at the other end of the Wayland connection, from
// the socket's peer; empty where it cannot be read (another pid namespace).
QByteArray compositorProgram()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display = native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display)
        return {};
    ucred peer = {};
    socklen_t length = sizeof peer;
    if (getsockopt(wl_display_get_fd(display), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0)
        return {};
    QFile comm(QStringLiteral("/proc/%1/comm").arg(peer.pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return comm.readAll().trimmed();
}

bool configuresChildWindows()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    // A kiosk shows one window at a time: a parent adds nothing there.
    static const bool configures = compositorProgram() != "cage";
    return configures;
}

} // namespace

QWidget *dialogParent(QWidget *owner)
{
    return configuresChildWindows() ? owner : nullptr;
}

} // namespace zelvane
