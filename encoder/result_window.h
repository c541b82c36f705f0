// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "encode_file.h"

#include <QDialog>

#include <memory>
#include <string>
#include <thread>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tavik {

// The encoder's window: progress while a large file is encoded, then the
// result (or the failure), and a Close button.
class ResultWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit ResultWindow(const std::string &fileName, QWidget *parent = nullptr);
    ~ResultWindow() override;

    // Shows the window, raised and with the focus, and starts the work.
    void start();
    bool succeeded() const { return done_ && result_.ok; }

private:
    void poll();
    void showResult();

    std::string fileName_;
    Progress progress_;
    FileResult result_;
    std::atomic<bool> finished_{false};
    bool done_ = false;
    std::thread worker_;

    QLabel *heading_;
    QProgressBar *progressBar_;
    QLabel *summary_;
    QPlainTextEdit *morse_;
    QPushButton *close_;
    QTimer *timer_;
};

} // namespace tavik
