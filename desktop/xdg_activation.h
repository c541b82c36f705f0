// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class QWidget;

namespace zelvane {

// An xdg-activation token for the first window of the program `appId` about
// to be started, asked of the Wayland compositor for `window` on the
// strength of the user's input event being handled now. Empty when the
// compositor has none to give or does not answer within a few seconds, and
// elsewhere than on Wayland.
std::string xdgActivationToken(QWidget *window, const std::string &appId);

} // namespace zelvane
