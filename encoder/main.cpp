// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// TAVIK.EXE FILE...: encodes a text file into Morse code, written beside it as
// FILE.morse. With a display it shows the result in a window of its own;
// without one it prints the report.

#include "encode_file.h"
#include "process_basics.h"
#include "report.h"
#include "result_window.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

std::string fileName;

int reportOnConsole()
{
    const tavik::FileResult result = tavik::encodeFile(fileName);
    if (!result.ok) {
        std::fprintf(stderr, "TAVIK.EXE: %s\n", result.error.c_str());
        return 1;
    }
    std::fputs(tavik::formatSummary(result).c_str(), stdout);
    if (!result.preview.empty())
        std::printf("Morse text:\n%s", tavik::formatPreview(result.preview, 5, 200).c_str());
    return 0;
}

bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// When the display named cannot be reached after all, Qt stops with a fatal
// message: report on the console instead.
void startupMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "TAVIK.EXE: no usable display, reporting here\n");
        std::fflush(stderr);
        const int status = reportOnConsole();
        // _Exit flushes nothing: a report going to a file or pipe is still buffered.
        std::fflush(stdout);
        std::_Exit(status);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    zelvane::openClosedStandardDescriptors();
    // With a display, a missing name is shown in the window like any failure.
    if (argc < 2 && !displayAvailable()) {
        std::fputs(tavik::usageText, stderr);
        return 2;
    }
    fileName = tavik::joinArguments(argc, argv);
    tavik::removeTemporaryOnExit();

    if (!displayAvailable())
        return reportOnConsole();

    const QtMessageHandler previous = qInstallMessageHandler(startupMessageHandler);
    // The arguments are the file's name, not options for the toolkit.
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    qInstallMessageHandler(previous);

    tavik::ResultWindow window(fileName);
    window.start();
    QApplication::exec();
    return window.succeeded() ? 0 : 1;
}
