// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "launch.h"

#include <functional>
#include <optional>
#include <span>

class QWidget;

namespace zelvane {

// Starts the encoder by calling `start` with what to set in its environment
// so that the desktop lets its first window take the focus, asked for
// `window` on the strength of the user's input event being handled now: an
// xdg-activation token in XDG_ACTIVATION_TOKEN on Wayland, a
// startup-notification id carrying that event's time in DESKTOP_STARTUP_ID
// on X11 (announced on the root window, and ended again when the start
// fails). Nothing when none can be had; never waits longer than a short
// deadline. Returns what `start` returns.
using EncoderStart = std::function<std::optional<LaunchFailure>(std::span<const EnvironmentEntry> focus)>;
std::optional<LaunchFailure> startWithFocusHandOver(QWidget *window, const EncoderStart &start);

// What the hand-over needs to watch from the start: call once, when `window`
// is made.
void prepareFocusHandOver(QWidget *window);

} // namespace zelvane
