// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

class QWidget;

namespace tavik {

// Writes the startup-notification id this program was started with as the
// window's _NET_STARTUP_ID on X11, before the window is shown, so that the
// window manager ties the window to the launch and its time. Qt reads
// DESKTOP_STARTUP_ID and ends the sequence itself, but writes no such
// property. Does nothing elsewhere or without an id.
void markStartupWindow(QWidget *window, const QByteArray &startupId);

} // namespace tavik
