// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "error_report.h"

#include "dialog_frame.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace zelvane {

void showErrorReport(QWidget *parent, const QString &text)
{
    QMessageBox box(parent);
    box.setWindowFlags(dialogFrame | Qt::WindowStaysOnTopHint);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.setWindowTitle(QStringLiteral("ERROR"));
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // No accessible description: screen readers read an alert's labels, and
    // read a description that repeats them a second time.
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // A plain OK, without the style's check-mark picture on it.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    // openbox drops the stay-on-top state that Qt sets before a transient
    // dialog is mapped, but honours it when asked once the box is shown.
    QTimer::singleShot(0, &box, [&box] {
        if (QWindow *window = box.windowHandle())
            window->setFlags(window->flags() | Qt::WindowStaysOnTopHint);
    });
    box.exec();
}

} // namespace zelvane
