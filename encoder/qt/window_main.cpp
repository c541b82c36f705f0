// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The encoder's window, as a module that TAVIK.EXE loads when there is a
// display: starts the toolkit on the window system named and shows the
// result there.

#include "console_report.h"
#include "display_choice.h"
#include "encode_file.h"
#include "process_basics.h"
#include "result_window.h"
#include "scale_settings.h"
#include "silent_buses.h"
#include "startup_notification.h"

#include <QApplication>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::string fileName;

zelvane::DisplayEnvironment displayEnvironment;

// When the display named cannot be reached after all, Qt stops with a fatal
// message: report on the console instead.
[[noreturn]] void noDisplay()
{
    std::fprintf(stderr, "TAVIK.EXE: no usable display (%s), reporting here\n",
                 zelvane::noDisplayReason(displayEnvironment).c_str());
    std::fflush(stderr);
    const int status = tavik::reportOnConsole(fileName);
    // _Exit flushes nothing: a report going to a file or pipe is still buffered.
    std::fflush(stdout);
    std::_Exit(status);
}

// Whether `count` threads can be had at once beside this one. The toolkit
// starts threads of its own (its X event reader, the bus connection the
// accessibility bridge opens, a Wayland event thread) and, where one cannot
// be started, waits for it for ever or goes on without reading the window
// system's events. Returns 0 or the error number.
int threadsToBeHad(unsigned count)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<std::thread> threads;
    int error = 0;
    try {
        while (threads.size() < count) {
            threads.emplace_back([&] {
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return release; });
            });
        }
    } catch (const std::system_error &failure) {
        error = failure.code().value() != 0 ? failure.code().value() : EAGAIN;
    }
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    for (std::thread &thread : threads)
        thread.join();
    return error;
}

// The toolkit's two threads (the window system's event reader, the bus
// connection), and the work's two beside the window: the encoding and its
// writer, which may both run while the toolkit starts its own. (Where the
// work's cannot be had, it is done before the window shows its result.)
constexpr unsigned windowThreads = 4;

} // namespace

// Called by TAVIK.EXE in place of its own main once it found a display named.
extern "C" __attribute__((visibility("default"))) int tavik_window_main(int argc, char *argv[])
{
    displayEnvironment = zelvane::DisplayEnvironment::current();
    fileName = tavik::joinArguments(argc, argv);
    tavik::removeTemporaryOnExit();

    // Where threads are that scarce (the user's process limit, a cgroup's
    // pids.max), the window would never come up: report on the console.
    if (const int error = threadsToBeHad(windowThreads)) {
        std::fprintf(stderr, "TAVIK.EXE: cannot open its window (%s), reporting here\n",
                     zelvane::errorTextInCLocale(error).c_str());
        return tavik::reportOnConsole(fileName);
    }

    // The same window system as Zelvane, which started it with this
    // environment. The arguments are the file's name, not options for the
    // toolkit.
    zelvane::dropUnusableScaleSettings("TAVIK.EXE");
    zelvane::dropSilentBuses("TAVIK.EXE");
    zelvane::ToolkitArguments arguments(argv[0], zelvane::choosePlatform(displayEnvironment));
    // The toolkit takes the launch's id out of the environment as it starts.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    std::optional<QApplication> app;
    zelvane::startToolkit([&] { app.emplace(arguments.argc(), arguments.argv()); }, noDisplay);
    QGuiApplication::setDesktopFileName(QStringLiteral(TAVIK_APP_ID));

    tavik::ResultWindow window(fileName);
    // The launch's id on the window before it is mapped, where the desktop
    // looks for it.
    window.winId();
    zelvane::markStartupWindow(window.windowHandle(), startupId);
    window.start();
    QApplication::exec();
    return window.succeeded() ? 0 : 1;
}
