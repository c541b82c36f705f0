// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <functional>
#include <string>
#include <vector>

namespace zelvane {

// The variables that name the window systems.
struct DisplayEnvironment
{
    QByteArray platform;       // QT_QPA_PLATFORM, the user's own choice
    QByteArray x11Display;     // DISPLAY
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray runtimeDir;     // XDG_RUNTIME_DIR, where a relative WAYLAND_DISPLAY is

    static DisplayEnvironment current();

    // Whether any window system is named, or the user chose a platform.
    bool anyDisplay() const;

    // Whether WAYLAND_DISPLAY names a socket that can be looked for at all.
    bool waylandNamed() const;
};

// The toolkit platform to ask for, or nothing when the user's own choice
// stands. With DISPLAY set the program runs on X (XWayland in a Wayland
// session), where it can keep a box above other windows and centre a window;
// Wayland is the fall-back then, and the platform when only it is named.
QByteArray choosePlatform(const DisplayEnvironment &environment);

// Why no window could be opened, in one line naming the variables involved.
std::string noDisplayReason(const DisplayEnvironment &environment);

// The toolkit's command line: the program's name and the chosen platform,
// nothing from the program's own command line, where the toolkit would take
// options (-reverse, -stylesheet FILE, -platform ...) meant for no one. Kept
// alive for as long as the application object.
class ToolkitArguments
{
public:
    ToolkitArguments(const char *program, const QByteArray &platform);
    ToolkitArguments(const ToolkitArguments &) = delete;
    ToolkitArguments &operator=(const ToolkitArguments &) = delete;

    int &argc() { return argc_; }
    char **argv() { return pointers_.data(); }

private:
    std::vector<QByteArray> words_;
    std::vector<char *> pointers_;
    int argc_ = 0;
};

// Runs `start`, which builds the application object. The toolkit's messages
// meanwhile are held back; a fatal one (it could not reach the window system)
// calls `onFatal`, which must not return. Once `start` is done the held
// messages go to the handler that was installed before, which is put back.
void startToolkit(const std::function<void()> &start, void (*onFatal)());

} // namespace zelvane
