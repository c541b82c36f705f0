// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

// Helpers for the window tests.

#include "expected_layouts.h"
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

// A part of tests/expected_layouts.txt in pixels at `dpi`, as Qt gives them.
inline QRect expectedRect(const ExpectedPart &part, int dpi = 96)
{
    return QRect(expectedPixels(part.left, dpi), expectedPixels(part.top, dpi), expectedPixels(part.width, dpi),
                 expectedPixels(part.height, dpi));
}

inline QRect expectedRect(std::string_view window, std::string_view name)
{
    return expectedRect(expectedPart(window, name));
}

// A window's client size at the reference font.
inline QSize expectedClientSize(std::string_view window)
{
    return expectedRect(expectedPart(window)).size();
}

inline QString expectedCaption(const ExpectedPart &part)
{
    return QString::fromStdString(part.caption);
}

inline QString expectedCaption(std::string_view window, std::string_view name = "-")
{
    return expectedCaption(expectedPart(window, name));
}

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
