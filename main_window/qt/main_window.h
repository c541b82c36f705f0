// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zelvane {
class Launcher;
}

// The main window: a file name and three commands, OK, Exit and About.
class MAIN final : public QWidget
{
    Q_OBJECT

public:
    explicit MAIN(zelvane::Launcher &launcher, QWidget *parent = nullptr);

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void FileName_Change();

    zelvane::Launcher &launcher_;
    int normalCursorFlashTime_ = -1; // while the box is in its long-text mode, else -1

    QGroupBox *Frame1;
    QLineEdit *FileName;
    QPushButton *Command1;
    QPushButton *Command2;
    QPushButton *Command3;
};
