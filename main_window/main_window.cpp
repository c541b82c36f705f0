// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "main_window.h"

#include "about_window.h"
#include "error_report.h"
#include "focus_handover.h"
#include "icon_qt.h"
#include "launch.h"
#include "zelvane/product.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace {

// A plain top-level QWidget is exposed to assistive technology as a mere
// filler; the main window is a frame with a title, as any application window.
QAccessibleInterface *mainWindowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("MAIN") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

QPushButton *makeButton(const QString &name, const QString &caption, int left, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(left, 48, 57, 25);
    // Enter on a focused button presses it, as in any dialog.
    button->setAutoDefault(true);
    return button;
}

} // namespace

MAIN::MAIN(zelvane::Launcher &launcher, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , launcher_(launcher)
{
    static const bool accessibleFactoryInstalled = [] {
        QAccessible::installFactory(mainWindowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleFactoryInstalled);

    setObjectName(QStringLiteral("MAIN"));
    setWindowTitle(QString::fromUtf8(zelvane::product::name));
    setWindowIcon(zelvane::programWindowIcon());
    setFixedSize(273, 79);

    Frame1 = new QGroupBox(QStringLiteral("Filename:"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(8, 0, 257, 41);
    Frame1->setFocusPolicy(Qt::NoFocus);

    FileName = new QLineEdit(Frame1);
    FileName->setObjectName(QStringLiteral("FileName"));
    FileName->setGeometry(8, 16, 241, 19);
    // QLineEdit stops at 32767 characters unless told otherwise.
    FileName->setMaxLength(std::numeric_limits<int>::max());
    FileName->setAccessibleName(Frame1->title());

    Command1 = makeButton(QStringLiteral("Command1"), QStringLiteral("&OK"), 80, this);
    Command1->setDefault(true);
    Command2 = makeButton(QStringLiteral("Command2"), QStringLiteral("E&xit"), 144, this);
    Command3 = makeButton(QStringLiteral("Command3"), QStringLiteral("&About"), 208, this);

    setTabOrder(FileName, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    FileName->setFocus();

    // A QWidget window has no default button of its own: Enter in the text box
    // presses OK.
    connect(FileName, &QLineEdit::returnPressed, Command1, &QPushButton::click);
    connect(Command1, &QPushButton::clicked, this, &MAIN::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &MAIN::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &MAIN::Command3_Click);
}

void MAIN::Command1_Click()
{
    const auto focus = zelvane::focusHandOver(this);
    if (const auto failure = zelvane::startEncoder(launcher_, FileName->text().toStdString(), focus))
        zelvane::showErrorReport(this, QString::fromStdString(zelvane::errorReportText(*failure)));
}

void MAIN::Command2_Click()
{
    QCoreApplication::exit(0);
}

void MAIN::Command3_Click()
{
    zelvane::openAboutWindow(this);
}
