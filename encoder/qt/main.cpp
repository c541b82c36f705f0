// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// TAVIK.EXE FILE...: encodes a text file into Morse code, written beside it as
// FILE.morse. With a display it shows the result in a window of its own;
// without one it prints the report.

#include "console_text.h"
#include "display_choice.h"
#include "encode_file.h"
#include "process_basics.h"
#include "report.h"
#include "result_window.h"
#include "scale_settings.h"
#include "startup_notification.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

std::string fileName;

int reportOnConsole()
{
    const tavik::FileResult result = tavik::encodeFile(fileName);
    // In the console's character set: UTF-8 that it cannot show, or that an
    // 8-bit terminal reads as controls, is escaped.
    const std::string charset = tavik::localeCharset();
    if (!result.ok) {
        std::fprintf(stderr, "TAVIK.EXE: %s\n", tavik::forConsole(result.error, charset).c_str());
        return 1;
    }
    std::fputs(tavik::forConsole(tavik::formatSummary(result), charset).c_str(), stdout);
    if (!result.preview.empty())
        std::printf("Morse text:\n%s", tavik::formatPreview(result.preview, 5, 200).c_str());
    return 0;
}

zelvane::DisplayEnvironment displayEnvironment;

bool displayAvailable()
{
    const QByteArray &platform = displayEnvironment.platform;
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return displayEnvironment.anyDisplay();
}

// When the display named cannot be reached after all, Qt stops with a fatal
// message: report on the console instead.
[[noreturn]] void noDisplay()
{
    std::fprintf(stderr, "TAVIK.EXE: no usable display (%s), reporting here\n",
                 zelvane::noDisplayReason(displayEnvironment).c_str());
    std::fflush(stderr);
    const int status = reportOnConsole();
    // _Exit flushes nothing: a report going to a file or pipe is still buffered.
    std::fflush(stdout);
    std::_Exit(status);
}

} // namespace

int main(int argc, char *argv[])
{
    zelvane::openClosedStandardDescriptors();
    displayEnvironment = zelvane::DisplayEnvironment::current();
    // With a display, a missing name is shown in the window like any failure.
    if (argc < 2 && !displayAvailable()) {
        std::fputs(tavik::usageText, stderr);
        return 2;
    }
    fileName = tavik::joinArguments(argc, argv);
    tavik::removeTemporaryOnExit();

    if (!displayAvailable())
        return reportOnConsole();

    // The same window system as Zelvane, which started it with this
    // environment. The arguments are the file's name, not options for the
    // toolkit.
    zelvane::dropUnusableScaleSettings("TAVIK.EXE");
    zelvane::ToolkitArguments arguments(argv[0], zelvane::choosePlatform(displayEnvironment));
    // The toolkit takes the launch's id out of the environment as it starts.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    std::optional<QApplication> app;
    zelvane::startToolkit([&] { app.emplace(arguments.argc(), arguments.argv()); }, noDisplay);
    QGuiApplication::setDesktopFileName(QStringLiteral(TAVIK_APP_ID));

    tavik::ResultWindow window(fileName);
    zelvane::markStartupWindow(&window, startupId);
    window.start();
    QApplication::exec();
    return window.succeeded() ? 0 : 1;
}
