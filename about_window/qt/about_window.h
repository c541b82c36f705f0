// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About window: the program icon, name and version, author and copyright.
class FrmAbout final : public QDialog
{
    Q_OBJECT

public:
    explicit FrmAbout(QWidget *parent = nullptr);

private:
    void CommandOk_Click();

    QLabel *Picture1;
    QLabel *Label1;
    QLabel *Label3;
    QLabel *Label4;
    QPushButton *CommandOk;
};

namespace zelvane {

// Opens a fresh About window modally over `owner` and returns once it has
// closed; the window is destroyed then.
void openAboutWindow(QWidget *owner);

} // namespace zelvane
