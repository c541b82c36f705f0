// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "launch.h"

#include <vector>

class QWidget;

namespace zelvane {

// The desktop's permission for the first window of the program about to be
// started to take the focus, asked for `window` on the strength of the user's
// input event being handled now: an xdg-activation token in
// XDG_ACTIVATION_TOKEN on Wayland, a startup-notification id carrying that
// event's time in DESKTOP_STARTUP_ID on X11 (announced on the root window).
// Empty when none can be had; never waits longer than a short deadline.
std::vector<EnvironmentEntry> focusHandOver(QWidget *window);

} // namespace zelvane
