// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "form_qt.h"

#include "icon_qt.h"
#include "title_bar.h"
#include "zelvane/product.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvane::form::qt {

namespace {

using description::Control;
using description::Kind;
using description::toPixels;
using description::Window;

constexpr int logicalDpi = 96;

// The program's icon, painted 1:1 in device pixels at a whole-pixel place.
// QLabel from Qt 6.9 on keeps a pixmap as an icon and paints it resampled
// smoothly to the label's logical size, which blurs the hard edges at a
// fractional ratio.
class IconLabel final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void showEvent(QShowEvent *event) override
    {
        // Drawn at the screen's pixel ratio now that the screen is known.
        picture_ = programIconPixmap(devicePixelRatio());
        setPixmap(picture_);
        QLabel::showEvent(event);
    }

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

// A push button that its access key also gives the focus, as the dialog
// manager of the Windows form does before it presses the button: Return then
// presses the same button again. Qt's own button takes the focus only where
// the key is ambiguous.
class PushButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut && focusPolicy() != Qt::NoFocus && isEnabled())
            setFocus(Qt::ShortcutFocusReason);
        return QPushButton::event(event);
    }
};

QWidget *makeWidget(const Control &control, QWidget *parent)
{
    const QString caption = text(control.caption);
    switch (control.kind) {
    case Kind::GroupBox: {
        auto *box = new QGroupBox(caption, parent);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    case Kind::TextBox: {
        auto *edit = new QLineEdit(caption, parent);
        // QLineEdit stops at 32767 characters unless told otherwise.
        edit->setMaxLength(std::numeric_limits<int>::max());
        // A box in a frame is named by the frame's caption, as a screen
        // reader names it in the Win32 form.
        if (auto *frame = qobject_cast<QGroupBox *>(parent))
            edit->setAccessibleName(frame->title());
        return edit;
    }
    case Kind::PushButton: {
        auto *button = new PushButton(caption, parent);
        // Enter on a focused button presses it, as in any dialog.
        button->setAutoDefault(true);
        button->setDefault(control.defaultButton);
        return button;
    }
    case Kind::Label: {
        auto *label = new QLabel(caption, parent);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case Kind::Icon: {
        auto *icon = new IconLabel(parent);
        icon->setAlignment(Qt::AlignCenter);
        icon->setAccessibleName(QString::fromUtf8(product::name) + QStringLiteral(" icon"));
        icon->setAccessibleDescription(QStringLiteral("The program icon: a window, drawn in black"));
        return icon;
    }
    }
    std::abort();
}

void place(QWidget *widget, const Control &control, double scale)
{
    if (control.kind == Kind::Label) {
        // One line, sized to fit the text; the left edge and the top stay fixed.
        widget->move(geometry(control, scale).topLeft());
        widget->resize(widget->sizeHint());
    } else {
        widget->setGeometry(geometry(control, scale));
    }
}

// How much the layout grows for the fonts the window and its controls are
// drawn in: the style may give a kind of widget a font of its own.
double fontScale(const QWidget *window, const std::vector<QWidget *> &widgets)
{
    const QString sample = text(description::averageLetterSample);
    const auto scaleFor = [&](const QWidget *widget) {
        const QFontMetricsF metrics(widget->font(), widget);
        return description::fontScale({metrics.height(), metrics.horizontalAdvance(sample)}, logicalDpi);
    };
    double scale = scaleFor(window);
    for (const QWidget *widget : widgets)
        scale = std::max(scale, scaleFor(widget));
    return scale;
}

// Chains the focusable widgets in tab order and returns the first of them.
QWidget *chainTabOrder(const Window &described, const std::vector<QWidget *> &widgets)
{
    const std::vector<std::size_t> order = description::tabOrder(described);
    QWidget *previous = nullptr;
    for (const std::size_t i : order) {
        if (previous)
            QWidget::setTabOrder(previous, widgets[i]);
        previous = widgets[i];
    }
    return order.empty() ? nullptr : widgets[order.front()];
}

} // namespace

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QRect geometry(const Control &control, double scale)
{
    return {toPixels(control.left, logicalDpi, scale), toPixels(control.top, logicalDpi, scale),
            toPixels(control.width, logicalDpi, scale), toPixels(control.height, logicalDpi, scale)};
}

QSize clientSize(const Window &window, double scale)
{
    return {toPixels(window.clientWidth, logicalDpi, scale), toPixels(window.clientHeight, logicalDpi, scale)};
}

Qt::WindowFlags windowFlags(const Window &window)
{
    const Qt::WindowFlags type = window.inTaskBar ? Qt::Window : Qt::Dialog;
    switch (window.border) {
    case description::Border::FixedSingle:
        return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    case description::Border::FixedDialog:
        return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint;
    }
    std::abort();
}

std::vector<QWidget *> build(QWidget *window, const Window &described)
{
    window->setObjectName(text(described.className));
    window->setWindowTitle(text(described.title));

    // Frames first, so that the controls inside them have their parent.
    std::vector<QWidget *> widgets(described.controls.size(), nullptr);
    for (const bool frames : {true, false}) {
        for (std::size_t i = 0; i < described.controls.size(); ++i) {
            const Control &control = described.controls[i];
            if ((control.kind == Kind::GroupBox) != frames)
                continue;
            QWidget *parent = control.parent == description::noParent ? window : widgets.at(control.parent);
            if (!parent)
                std::abort(); // the parent is no frame
            widgets[i] = makeWidget(control, parent);
            widgets[i]->setObjectName(text(control.name));
        }
    }
    // Placed once every widget has its font.
    const double scale = fontScale(window, widgets);
    for (std::size_t i = 0; i < described.controls.size(); ++i)
        place(widgets[i], described.controls[i], scale);
    if (QWidget *first = chainTabOrder(described, widgets))
        first->setFocus();

    const TitleBarButtons buttons = described.border == description::Border::FixedSingle
        ? TitleBarButtons::MinimiseAndClose
        : TitleBarButtons::Close;
    setFixedClientSize(window, clientSize(described, scale), buttons);
    return widgets;
}

void placeOnOpening(QWidget *window, const Window &described, QWidget *owner)
{
    if (described.placement != description::Placement::CentredOnScreen)
        return;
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
    const QRect outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size().grownBy(frame), available);
    window->setGeometry(outer.marginsRemoved(frame));
}

} // namespace zelvane::form::qt
