// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <string>
#include <string_view>

class QWindow;

namespace zelvane {

// X11 startup notification, both sides. Each does nothing elsewhere than on
// X11.

// The starting side: announces on the root window (a "new:" message) that
// `program` is being started by the user's input event being handled now
// for `window`, and returns the launch's id, which carries that event's
// time, for the program's DESKTOP_STARTUP_ID. Empty when none can be had.
std::string announceStartup(QWindow *window, std::string_view program);

// Ends the launch `id` (a "remove:" message) when the program could not be
// started, so that the desktop stops showing it as under way.
void endStartup(QWindow *window, const std::string &id);

// The started side: writes the id this program was started with as the
// window's _NET_STARTUP_ID, before the window is shown, so that the window
// manager ties the window to the launch and its time. Qt reads
// DESKTOP_STARTUP_ID and ends the sequence itself, but writes no such
// property. Does nothing without an id.
void markStartupWindow(QWindow *window, const QByteArray &startupId);

} // namespace zelvane
