// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "focus_handover.h"

#include "startup_notification.h"
#include "xdg_activation.h"

#include <QGuiApplication>
#include <QWidget>

#include <string>
#include <vector>

namespace zelvane {

void prepareFocusHandOver(QWidget *window)
{
    rememberPressSerials(window);
}

std::optional<LaunchFailure> startWithFocusHandOver(QWidget *window, const EncoderStart &start)
{
    std::vector<EnvironmentEntry> focus;
    std::string startupId;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) {
        if (std::string token = xdgActivationToken(window->windowHandle(), TAVIK_APP_ID); !token.empty())
            focus.push_back({"XDG_ACTIVATION_TOKEN", std::move(token)});
    } else if (platform == QLatin1String("xcb")) {
        startupId = announceStartup(window->windowHandle(), encoderProgram);
        if (!startupId.empty())
            focus.push_back({"DESKTOP_STARTUP_ID", startupId});
    }
    std::optional<LaunchFailure> failure = start(focus);
    // No window will end the launch: without this the desktop shows it as
    // under way (a busy pointer) until its own timeout.
    if (failure)
        endStartup(window->windowHandle(), startupId);
    return failure;
}

} // namespace zelvane
