// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

// Helpers for the window tests.

#include "launch.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace zelvane::test {

// Records each command line; fails with `failure` when that is set.
class FakeLauncher final : public Launcher
{
public:
    std::optional<LaunchFailure> start(std::string_view commandLine,
                                       std::span<const EnvironmentEntry> extraEnvironment) override
    {
        lines.emplace_back(commandLine);
        environments.emplace_back(extraEnvironment.begin(), extraEnvironment.end());
        return failure;
    }

    std::vector<std::string> lines;
    std::vector<std::vector<EnvironmentEntry>> environments;
    std::optional<LaunchFailure> failure;
};

// Types ASCII text into a window as the window system would deliver it.
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Runs `inspect` on the next modal window once it is shown, from the event loop
// of the modal window itself, while the watch is in scope. A failed check
// returns from `inspect` early: the watch then closes every modal window left
// open, so that the code that opened it returns and the test can end at once
// (check QTest::currentTestFailed() there).
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QWidget *)> inspect)
        : inspect_(std::move(inspect))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            timer_.stop();
            inspect_(modal);
            if (QTest::currentTestFailed())
                closeModals();
        });
        timer_.start();
    }

private:
    static void closeModals()
    {
        while (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->hide();
            if (QApplication::activeModalWidget() == modal)
                break; // it refuses to go; nothing more to do from here
        }
    }

    std::function<void(QWidget *)> inspect_;
    QTimer timer_;
};

} // namespace zelvane::test
