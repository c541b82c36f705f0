// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "encode_file.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class QLabel;
class QPlainTextEdit;
class QTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tavik {

// The encoder's window: progress while a large file is encoded, then the
// result (or the failure), and a Close button. Closed while the work waits on
// its input, it ends the program at once; closed as the work ends, it takes
// the work's result. Work done in
// a moment is shown once, with its result; the window's accessible
// description holds what it says (heading and summary), for screen readers.
class ResultWindow final : public QDialog
{
    Q_OBJECT

public:
    // Begins the work on a thread of its own.
    explicit ResultWindow(const std::string &fileName, QWidget *parent = nullptr);
    ~ResultWindow() override;

    // Shows the window, raised and with the focus, with the result as it
    // comes with the event loop, or before it once the work takes a while.
    void start();
    bool succeeded() const { return done_ && result_.ok; }
    // Whether the work has ended, its result maybe not shown yet.
    bool workFinished() const { return finished_; }

    // What closing the window before the work is done does; by default it
    // removes the temporary output and ends the process with status 1.
    void setEndWhileWorking(std::function<void()> end) { endWhileWorking_ = std::move(end); }

private:
    void buildControls();
    void buildTimers();
    void poll();
    void finish();
    void stopWork();
    void showResult();
    void appear();
    void setHeading(const QString &format);
    QString displayedName() const;
    void describe(const QString &heading, const QString &summary);
    void fitSummary();
    void keepOnScreen();

    std::string fileName_;
    Progress progress_;
    FileResult result_;
    std::atomic<bool> finished_{false};
    bool done_ = false;
    std::function<void()> endWhileWorking_;

    QLabel *heading_;
    QProgressBar *progressBar_;
    QTextEdit *summary_;
    QPlainTextEdit *morse_;
    QPushButton *close_;
    QTimer *timer_;       // the progress, while the work runs
    QTimer *appearTimer_; // shows the window before a slow result
    std::jthread worker_; // last: joined before anything it uses goes
};

} // namespace tavik
