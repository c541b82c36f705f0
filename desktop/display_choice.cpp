// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "display_choice.h"

#include <QList>
#include <QString>

namespace zelvane {

namespace {

// Picks the toolkit's window system from a snapshot of environment variables, and words the
// failure when no window can be opened. choosePlatform() and noDisplayReason() both work from the
// same DisplayEnvironment, so the explanation matches the values the choice was made on. The
// choice travels to the toolkit as a -platform option built by ToolkitArguments. startToolkit()
// swaps the message handler while the application object is built, sharing namespace-level
// variables with that handler, so one call has to end before another begins.
std::string named(const char *variable, const QByteArray &value)
{
    return std::string(variable) + '=' + value.toStdString();
}

std::string unset(const char *variable)
{
    return std::string(variable) + " is not set";
}

std::string xReason(const DisplayEnvironment &environment)
{
    return environment.x11Display.isEmpty()
        ? unset("DISPLAY")
        : "cannot connect to the X display " + named("DISPLAY", environment.x11Display);
}

std::string waylandReason(const DisplayEnvironment &environment)
{
    if (environment.waylandDisplay.isEmpty())
        return unset("WAYLAND_DISPLAY");
    if (!environment.waylandNamed())
        return named("WAYLAND_DISPLAY", environment.waylandDisplay) + " is relative and XDG_RUNTIME_DIR is not set";
    return "cannot connect to the Wayland display " + named("WAYLAND_DISPLAY", environment.waylandDisplay);
}

struct HeldMessage
{
    QtMsgType type;
    QString text;
};

// The state of one startToolkit() call; the handler is a plain function.
QtMessageHandler previousHandler = nullptr;
void (*fatalCallback)() = nullptr;
QList<HeldMessage> heldMessages;

void holdingHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Qt aborts the program when a handler returns from a fatal message, so the callback has to
    // leave first; the messages held so far are then not replayed.
    if (type == QtFatalMsg)
        fatalCallback();
    heldMessages.append({type, message});
}

} // namespace

DisplayEnvironment DisplayEnvironment::current()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_RUNTIME_DIR")};
}

bool DisplayEnvironment::anyDisplay() const
{
    return !platform.isEmpty() || !x11Display.isEmpty() || waylandNamed();
}

bool DisplayEnvironment::waylandNamed() const
{
    // libwayland would print its own complaint about the missing folder.
    return !waylandDisplay.isEmpty() && (waylandDisplay.startsWith('/') || !runtimeDir.isEmpty());
}

QByteArray choosePlatform(const DisplayEnvironment &environment)
{
    if (!environment.platform.isEmpty())
        return {};
    if (!environment.x11Display.isEmpty())
        return environment.waylandNamed() ? QByteArrayLiteral("xcb;wayland") : QByteArrayLiteral("xcb");
    // DISPLAY is empty from here on. For example, WAYLAND_DISPLAY=wayland-0 with XDG_RUNTIME_DIR
    // set gives "wayland"; without that folder the result is empty and no -platform option is
    // passed.
    if (environment.waylandNamed())
        return QByteArrayLiteral("wayland");
    return {};
}

std::string noDisplayReason(const DisplayEnvironment &environment)
{
    const QByteArray &platform = environment.platform;
    // A prefix match, so a list such as "xcb;wayland" is explained by its first platform.
    if (platform.startsWith("xcb"))
        return xReason(environment) + " (QT_QPA_PLATFORM=" + platform.toStdString() + ")";
    if (platform.startsWith("wayland"))
        return waylandReason(environment) + " (QT_QPA_PLATFORM=" + platform.toStdString() + ")";
    if (!platform.isEmpty())
        return "the platform " + named("QT_QPA_PLATFORM", platform) + " did not start";
    // Tests the raw value and not waylandNamed(), so that a relative name without its folder still
    // reaches waylandReason(), which explains exactly that.
    if (environment.x11Display.isEmpty() && environment.waylandDisplay.isEmpty())
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (environment.x11Display.isEmpty())
        return waylandReason(environment) + " and DISPLAY is not set";
    if (environment.waylandDisplay.isEmpty())
        return xReason(environment) + " and WAYLAND_DISPLAY is not set";
    return xReason(environment) + "; " + waylandReason(environment);
}

ToolkitArguments::ToolkitArguments(const char *program, const QByteArray &platform)
{
    words_.emplace_back(program);
    if (!platform.isEmpty()) {
        words_.emplace_back("-platform");
        words_.push_back(platform);
    }
    // Pointers are taken once words_ is complete, and the non-const data() gives each word a
    // buffer of its own that the toolkit may write to. With platform "xcb", argc_ is 3 and
    // pointers_ holds four entries, the last one null.
    for (QByteArray &word : words_)
        pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
    argc_ = static_cast<int>(words_.size());
}

void startToolkit(const std::function<void()> &start, void (*onFatal)())
{
    fatalCallback = onFatal;
    previousHandler = qInstallMessageHandler(holdingHandler);
    start();
    // The earlier handler goes back before the replay, so a message logged during the replay is
    // not added to the held ones.
    qInstallMessageHandler(previousHandler);
    const QList<HeldMessage> held = std::exchange(heldMessages, {});
    if (previousHandler) {
        for (const HeldMessage &message : held)
            previousHandler(message.type, QMessageLogContext(), message.text);
    }
}

} // namespace zelvane
