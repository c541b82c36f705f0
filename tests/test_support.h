// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "launch.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <QWidget>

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
// of the modal window itself; gives up after five seconds, or when it goes out
// of scope, so that a watch left over from one test never reaches the next.
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QWidget *)> inspect)
        : inspect_(std::move(inspect))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible()) {
                timer_.stop();
                inspect_(modal);
            } else if (++ticks_ > 500) {
                timer_.stop();
            }
        });
        timer_.start();
    }

private:
    std::function<void(QWidget *)> inspect_;
    QTimer timer_;
    int ticks_ = 0;
};

} // namespace zelvane::test
