// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "display_choice.h"
#include "launch.h"
#include "main_window.h"
#include "process_basics.h"
#include "scale_settings.h"
#include "silent_buses.h"
#include "zelvane/product.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

zelvane::DisplayEnvironment displayEnvironment;

// Qt aborts with a long message and a core dump when it cannot reach the window
// system; say it in one line instead and exit with status 1.
[[noreturn]] void noDisplay()
{
    std::fprintf(stderr, "zelvane: cannot open a window: %s\n", zelvane::noDisplayReason(displayEnvironment).c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    zelvane::openClosedStandardDescriptors();
    displayEnvironment = zelvane::DisplayEnvironment::current();
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!displayEnvironment.anyDisplay())
        noDisplay();
#endif

    // Zelvane takes no arguments: they are left out, and said to be, so that
    // a name given here is not taken for one the encoder was started on.
    if (argc > 1)
        std::fputs("zelvane: takes no command-line arguments; ignoring them\n", stderr);
    zelvane::dropUnusableScaleSettings("zelvane");
    zelvane::dropSilentBuses("zelvane");
    zelvane::ToolkitArguments arguments(argv[0], zelvane::choosePlatform(displayEnvironment));
    std::optional<QApplication> app;
    zelvane::startToolkit([&] { app.emplace(arguments.argc(), arguments.argv()); }, noDisplay);

    QCoreApplication::setApplicationVersion(QString::fromLatin1(zelvane::product::version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(zelvane::product::appId));

    const auto launcher = zelvane::makeSystemLauncher();
    MAIN window(*launcher);
    window.show();
    const int status = QApplication::exec();
    // The process ends here, without taking the toolkit down: nothing of it
    // needs doing once the windows are closed, and Qt 6.4's Wayland teardown
    // can hang for ever (its frame-event thread waits in a read for the main
    // event thread's prepared read, which nobody completes once the main
    // thread joins it).
    std::fflush(nullptr);
    std::_Exit(status);
}
