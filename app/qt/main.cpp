// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "launch.h"
#include "main_window.h"
#include "process_basics.h"
#include "zelvane/product.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler defaultHandler = nullptr;

// Messages from the start of the toolkit, held back until it is known whether
// it reached the window system.
struct HeldMessage
{
    QtMsgType type;
    QString text;
};
QList<HeldMessage> heldMessages;

// Qt aborts with a long message and a core dump when it cannot reach the window
// system; say it in one line instead and exit with status 1.
[[noreturn]] void noDisplay(const char *why)
{
    std::fprintf(stderr, "zelvane: cannot open a window: %s\n", why);
    std::fflush(stderr);
    std::_Exit(1);
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        const QByteArray why = display.isEmpty()
            ? QByteArrayLiteral("no usable display")
            : "cannot connect to the display " + display;
        noDisplay(why.constData());
    }
    heldMessages.append({type, message});
}

} // namespace

int main(int argc, char *argv[])
{
    zelvane::openClosedStandardDescriptors();
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        noDisplay("no display is set (DISPLAY and WAYLAND_DISPLAY are empty)");
    }
#endif

    defaultHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultHandler);
    for (const HeldMessage &held : std::as_const(heldMessages)) {
        if (defaultHandler)
            defaultHandler(held.type, QMessageLogContext(), held.text);
    }
    heldMessages.clear();

    QCoreApplication::setApplicationVersion(QString::fromLatin1(zelvane::product::version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(zelvane::product::appId));

    const auto launcher = zelvane::makeSystemLauncher();
    MAIN window(*launcher);
    window.show();
    return QApplication::exec();
}
