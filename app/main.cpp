// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "launch.h"
#include "main_window.h"
#include "zelvane/product.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler defaultHandler = nullptr;

// Qt aborts with a long message and a core dump when it cannot reach the window
// system; say it in one line instead and exit with status 1.
[[noreturn]] void noDisplay(const char *why)
{
    std::fprintf(stderr, "zelvane: cannot open a window: %s\n", why);
    std::fflush(stderr);
    std::_Exit(1);
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        const QByteArray why = display.isEmpty()
            ? QByteArrayLiteral("no usable display")
            : "cannot connect to the display " + display;
        noDisplay(why.constData());
    }
    if (defaultHandler)
        defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        noDisplay("no display is set (DISPLAY and WAYLAND_DISPLAY are empty)");
    }

    defaultHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultHandler);

    QCoreApplication::setApplicationVersion(QString::fromLatin1(zelvane::product::version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(zelvane::product::appId));

    const auto launcher = zelvane::makeSystemLauncher();
    MAIN window(*launcher);
    window.show();
    return QApplication::exec();
}
