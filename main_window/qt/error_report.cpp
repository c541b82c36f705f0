// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "error_report.h"

#include "dialog_parent.h"
#include "error_report_description.h"
#include "form_qt.h"
#include "title_bar.h"
#include "x11_window_state.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace zelvane {

namespace {

namespace described = description::error_report;
using form::qt::text;

const Qt::WindowFlags dialogFrame = form::qt::windowFlags(described::frame);

// The ERROR dialog is an alert to assistive technology, as a message box is:
// its title, then its one text and its OK.
QAccessibleInterface *errorDialogAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("QDialog") && object && object->objectName() == text(described::box.className))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

std::unique_ptr<QDialog> makeErrorDialog(QWidget *parent, const QString &report)
{
    static const bool accessibleFactoryInstalled = [] {
        QAccessible::installFactory(errorDialogAccessible);
        return true;
    }();
    Q_UNUSED(accessibleFactoryInstalled);

    auto dialog = std::make_unique<QDialog>(parent, dialogFrame);
    const QString title = text(described::box.title);
    dialog->setObjectName(text(described::box.className));
    dialog->setWindowTitle(title);
    // Named explicitly: Qt 6.11 does not name a dialog not yet shown by its
    // title.
    dialog->setAccessibleName(title);
    dialog->setModal(true);

    auto *message = new QLabel(report, dialog.get());
    message->setObjectName(text(described::box.textName));
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long description wraps, as a message box's does, rather than widen
    // the dialog past a readable measure.
    const int measure = message->fontMetrics().averageCharWidth() * 60;
    if (message->sizeHint().width() > measure) {
        message->setWordWrap(true);
        message->setMinimumWidth(measure);
    }

    auto *ok = new QPushButton(text(described::box.buttonCaption), dialog.get());
    ok->setObjectName(text(described::box.buttonName));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(dialog.get());
    layout->addWidget(message);
    layout->addSpacing(dialog->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    layout->addLayout(buttons);
    ok->setFocus();

    setFixedClientSize(dialog.get(), dialog->sizeHint(), TitleBarButtons::Close);
    return dialog;
}

void showErrorReport(QWidget *parent, const QString &report)
{
    // On Wayland a compositor may make any window full screen (sway's and
    // KWin's keys do); the own dialog keeps its size there, as the two
    // windows do, and a message box could not be kept above the others
    // anyway.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        makeErrorDialog(dialogParent(parent), report)->exec();
        return;
    }
    QMessageBox box(parent);
    box.setWindowFlags(dialogFrame | Qt::WindowStaysOnTopHint);
    box.setObjectName(text(described::box.className));
    box.setWindowTitle(text(described::box.title));
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(report);
    // No accessible description: screen readers read an alert's labels, and
    // read a description that repeats them a second time.
    box.setStandardButtons(QMessageBox::Ok);
    // The described caption, with its access key, and a plain button without
    // the style's check-mark picture on it.
    QAbstractButton *ok = box.button(QMessageBox::Ok);
    ok->setText(text(described::box.buttonCaption));
    ok->setObjectName(text(described::box.buttonName));
    ok->setIcon(QIcon());
    box.setWindowModality(Qt::ApplicationModal);
    // openbox drops the stay-on-top state that Qt sets before a transient
    // dialog is mapped, but honours it when asked once the box is shown.
    QTimer::singleShot(0, &box, [&box] {
        if (QWindow *window = box.windowHandle())
            window->setFlags(window->flags() | Qt::WindowStaysOnTopHint);
    });
    holdX11WindowState(&box);
    const X11OwnerStacking ownerStacking(parent);
    box.exec();
}

} // namespace zelvane
