// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "about_window.h"

#include "about_window_description.h"
#include "dialog_frame.h"
#include "form_qt.h"
#include "icon_qt.h"
#include "title_bar.h"
#include "zelvane/product.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <cmath>

namespace {

// The program's picture, painted 1:1 in device pixels at a whole-pixel place.
// QLabel from Qt 6.9 on keeps a pixmap as an icon and paints it resampled
// smoothly to the label's logical size, which blurs the hard edges at a
// fractional ratio.
class PictureLabel final : public QLabel
{
public:
    using QLabel::QLabel;

    void setPicture(const QPixmap &picture)
    {
        picture_ = picture;
        setPixmap(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (picture_.isNull())
            return;
        const qreal ratio = devicePixelRatio();
        const auto snapped = [ratio](qreal logical) { return std::round(logical * ratio) / ratio; };
        const QSizeF size = picture_.deviceIndependentSize();
        QPainter painter(this);
        painter.drawPixmap(QPointF(snapped((width() - size.width()) / 2), snapped((height() - size.height()) / 2)),
                           picture_);
    }

private:
    QPixmap picture_;
};

QLabel *makeLabel(const zelvane::form::Control &control, QWidget *parent)
{
    auto *label = new QLabel(zelvane::form::qt::text(control.caption), parent);
    label->setObjectName(zelvane::form::qt::text(control.name));
    label->setTextFormat(Qt::PlainText);
    // One line, sized to fit the text; the left edge and the top stay fixed.
    label->move(zelvane::form::qt::geometry(control).topLeft());
    label->resize(label->sizeHint());
    return label;
}

} // namespace

FrmAbout::FrmAbout(QWidget *parent)
    : QDialog(parent, zelvane::dialogFrame)
{
    using namespace zelvane;
    using namespace zelvane::form;
    const Window &form = about_window::window();
    setObjectName(qt::text(form.className));
    setWindowTitle(qt::text(form.title));
    setModal(true);

    Picture1 = new PictureLabel(this);
    qt::place(Picture1, qt::control(form, "Picture1"));
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setAccessibleName(QString::fromUtf8(product::name) + QStringLiteral(" icon"));
    Picture1->setAccessibleDescription(QStringLiteral("The program icon: a window, drawn in black"));

    Label1 = makeLabel(qt::control(form, "Label1"), this);
    Label3 = makeLabel(qt::control(form, "Label3"), this);
    Label4 = makeLabel(qt::control(form, "Label4"), this);

    const Control &ok = qt::control(form, "CommandOk");
    CommandOk = new QPushButton(qt::text(ok.caption), this);
    qt::place(CommandOk, ok);
    CommandOk->setDefault(ok.defaultButton);
    setFixedClientSize(this, qt::clientSize(form), TitleBarButtons::Close);

    connect(CommandOk, &QPushButton::clicked, this, &FrmAbout::CommandOk_Click);
}

void FrmAbout::showEvent(QShowEvent *event)
{
    // Drawn at the screen's pixel ratio now that the screen is known.
    static_cast<PictureLabel *>(Picture1)->setPicture(zelvane::programIconPixmap(devicePixelRatio()));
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
        frame = {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                 outer.bottom() - inner.bottom()};
    }
    const QRect outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, about.size().grownBy(frame), available);
    about.setGeometry(outer.marginsRemoved(frame));
    about.exec();
}

} // namespace zelvane
