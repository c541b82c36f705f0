// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "about_window.h"

#include "icon_qt.h"
#include "zelvane/product.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

QLabel *makeLabel(const QString &name, const QString &text, int top, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // One line, sized to fit the text; the left edge and the top stay fixed.
    label->move(48, top);
    label->resize(label->sizeHint());
    return label;
}

} // namespace

FrmAbout::FrmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    using namespace zelvane;
    setObjectName(QStringLiteral("FrmAbout"));
    // The title ends in a blank after the name: that is its exact text.
    setWindowTitle(QStringLiteral("About %1 ").arg(QString::fromUtf8(product::name)));
    setFixedSize(274, 63);
    setModal(true);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(8, 8, 32, 32);
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setAccessibleName(QString::fromUtf8(product::name) + QStringLiteral(" icon"));
    Picture1->setAccessibleDescription(QStringLiteral("The program icon: a window, drawn in black"));

    Label1 = makeLabel(QStringLiteral("Label1"),
                       QStringLiteral("%1 - Version %2.%3")
                           .arg(QString::fromUtf8(product::name))
                           .arg(product::versionMajor)
                           .arg(product::versionMinor),
                       8, this);
    Label3 = makeLabel(QStringLiteral("Label3"),
                       QStringLiteral("Author: ") + QString::fromUtf8(product::author), 24, this);
    Label4 = makeLabel(QStringLiteral("Label4"),
                       QStringLiteral("\u00A9 %1 %2")
                           .arg(QLatin1String(product::copyrightYear), QString::fromUtf8(product::maker)),
                       40, this);

    CommandOk = new QPushButton(QStringLiteral("&OK"), this);
    CommandOk->setObjectName(QStringLiteral("CommandOk"));
    CommandOk->setGeometry(216, 8, 49, 25);
    CommandOk->setDefault(true);

    connect(CommandOk, &QPushButton::clicked, this, &FrmAbout::CommandOk_Click);
}

void FrmAbout::showEvent(QShowEvent *event)
{
    // Drawn at the screen's pixel ratio now that the screen is known.
    Picture1->setPixmap(zelvane::programIconPixmap(devicePixelRatio()));
    QDialog::showEvent(event);
}

void FrmAbout::CommandOk_Click()
{
    accept();
}

namespace zelvane {

void openAboutWindow(QWidget *owner)
{
    FrmAbout about(owner);

    // Centred on the screen that shows the owner, not over the owner as Qt
    // places dialogs. The window manager's frame is not known before the window
    // is mapped, so the owner's frame stands in for it: both get the same one.
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    QMargins frame;
    if (owner && owner->isVisible()) {
        const QRect outer = owner->frameGeometry(), inner = owner->geometry();
        frame = {inner.left() - outer.left(), inner.top() - outer.top(),
                 outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    }
    const QRect outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                            about.size().grownBy(frame), available);
    about.setGeometry(outer.marginsRemoved(frame));
    about.exec();
}

} // namespace zelvane
