// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class QObject;
class QWindow;

namespace zelvane {

// An xdg-activation token for the first window of the program `appId` about
// to be started, asked of the Wayland compositor for `window` on the
// strength of the user's input event being handled now. Empty when the
// compositor has none to give or does not answer within a few seconds, and
// elsewhere than on Wayland.
std::string xdgActivationToken(QWindow *window, const std::string &appId);

// Makes xdgActivationToken ask with the serial of the last press (a key, a
// button, a touch) delivered to the program's widgets from now on, as long
// as `owner` lives. After a click the toolkit's serial is the button's
// release, for which mutter (43, 48) gives no focus; it takes a key's.
void rememberPressSerials(QObject *owner);

} // namespace zelvane
