// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Within desktop/ only: the toolkit's connection to the X server, for the
// files that speak X11 themselves.
#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace zelvane {

// None on other window systems.
inline xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace zelvane
