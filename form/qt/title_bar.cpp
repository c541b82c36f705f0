// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "title_bar.h"

#include "x11_window_state.h"
#include "xdg_decoration.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

namespace zelvane {

namespace {

// Measures of the bar, after GTK 4's header bar: round buttons of 24 pixels
// with 16-pixel symbols, 6 pixels apart and from the edges.
constexpr int buttonSize = 24;
constexpr int spacing = 6;
constexpr int glyphHalf = 4;

QColor mixed(const QColor &from, const QColor &to, qreal share)
{
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// The title's and the symbols' colour: faded while the window is not active,
// as the desktop's own title bars are.
QColor foreground(const QWidget *widget)
{
    const QPalette &palette = widget->palette();
    const QColor text = palette.color(QPalette::WindowText);
    return widget->isActiveWindow() ? text : mixed(text, palette.color(QPalette::Window), 0.45);
}

class TitleBarButton final : public QAbstractButton
{
public:
    enum class Symbol { Minimise, Close };

    TitleBarButton(Symbol symbol, QWidget *parent)
        : QAbstractButton(parent)
        , symbol_(symbol)
    {
        setObjectName(symbol == Symbol::Close ? QStringLiteral("TitleBarClose") : QStringLiteral("TitleBarMinimise"));
        setAccessibleName(symbol == Symbol::Close ? QStringLiteral("Close") : QStringLiteral("Minimize"));
        // The window's tab order stays that of its controls.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        resize(buttonSize, buttonSize);
    }

    QSize sizeHint() const override { return {buttonSize, buttonSize}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground = foreground(this);
        ground.setAlphaF(isDown() ? 0.3f : underMouse() ? 0.15f : 0.1f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawEllipse(QRectF(rect()));

        // Drawn as paths, not pictures, so that they are sharp at every scale.
        const QPointF centre = QRectF(rect()).center();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(foreground(this), 1.5, Qt::SolidLine, Qt::FlatCap));
        if (symbol_ == Symbol::Close) {
            painter.drawLine(centre + QPointF(-glyphHalf, -glyphHalf), centre + QPointF(glyphHalf, glyphHalf));
            painter.drawLine(centre + QPointF(-glyphHalf, glyphHalf), centre + QPointF(glyphHalf, -glyphHalf));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(foreground(this));
            painter.drawRect(QRectF(centre.x() - glyphHalf, centre.y() + glyphHalf - 2, 2 * glyphHalf, 2));
        }
    }

private:
    Symbol symbol_;
};

class TitleBar final : public QWidget
{
public:
    TitleBar(QWidget *window, TitleBarButtons buttons)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("TitleBar"));
        close_ = new TitleBarButton(TitleBarButton::Symbol::Close, this);
        connect(close_, &QAbstractButton::clicked, window, &QWidget::close);
        if (buttons == TitleBarButtons::MinimiseAndClose) {
            minimise_ = new TitleBarButton(TitleBarButton::Symbol::Minimise, this);
            connect(minimise_, &QAbstractButton::clicked, window, &QWidget::showMinimized);
        }
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
    }

    QSize sizeHint() const override
    {
        return {buttonSize + 2 * spacing, std::max(buttonSize + 2 * spacing, fontMetrics().height() + 4 * spacing)};
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int top = (height() - buttonSize) / 2;
        int right = width() - spacing;
        for (QWidget *button : {static_cast<QWidget *>(close_), static_cast<QWidget *>(minimise_)}) {
            if (!button)
                continue;
            button->move(right - buttonSize, top);
            right -= buttonSize + spacing;
        }
        buttonsLeft_ = right;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPalette &palette = this->palette();
        const QColor window = palette.color(QPalette::Window), text = palette.color(QPalette::WindowText);
        painter.fillRect(rect(), mixed(window, text, isActiveWindow() ? 0.06 : 0.03));
        painter.fillRect(QRect(0, height() - 1, width(), 1), mixed(window, text, 0.18));

        // Centred on the bar where it clears the buttons; else centred in the
        // room left of them, and elided only when that is too narrow.
        const QString title = this->window()->windowTitle();
        const int clearance = width() - buttonsLeft_ + spacing;
        QRect room = rect().adjusted(0, 0, 0, -1);
        if (fontMetrics().horizontalAdvance(title) > width() - 2 * clearance)
            room = QRect(spacing, 0, buttonsLeft_ - 2 * spacing, height() - 1);
        painter.setPen(foreground(this));
        painter.drawText(room, Qt::AlignCenter, fontMetrics().elidedText(title, Qt::ElideRight, room.width()));
    }

    bool event(QEvent *event) override
    {
        // The window repaints itself on these only when the palette differs
        // between active and inactive; the bar's colours always do.
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
            update();
        return QWidget::event(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // The compositor moves the window while the button is held.
        if (event->button() == Qt::LeftButton) {
            if (QWindow *handle = window()->windowHandle())
                handle->startSystemMove();
        }
        event->accept();
    }

    // A double-click on a title bar maximises; this window cannot be.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

private:
    QAbstractButton *close_ = nullptr;
    QAbstractButton *minimise_ = nullptr;
    int buttonsLeft_ = 0;
};

// Keeps the window at its size in the normal state, and gives back the
// maximised and full-screen states a compositor may impose anyway (weston's
// keys do, on any window). A size of ours sent while the compositor holds
// the window in such a state is a protocol error to weston, so the hold is
// suspended from the moment a large state arrives until the first size that
// comes after our own showNormal(), the compositor's answer to it.
// showNormal() works only once the state change has been handled, hence its
// deferral. The size is checked on the next turn of the event loop, with the
// window system's queued events delivered first: Qt 6.11 delivers the size
// of a configure at once, its state only later, queued, so a large size may
// come while the window still reads normal (Qt 6.4 delivers the state
// first). A compositor that answers the normal state with a large one again
// (cage and phoc maximise every window) is given it back twice at most (the
// first large state after a give-back may be the report of the earlier one),
// and then keeps it: the window takes its size, with no loop of requests. Repaints
// the bar, if there is one, with a new title.
class SizeHold final : public QObject
{
public:
    SizeHold(QWidget *window, QSize size, QWidget *bar)
        : QObject(window)
        , window_(window)
        , size_(size)
        , bar_(bar)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (isLarge()) {
                // Large again before the compositor answered the normal
                // state given back: once may be the late report of the state
                // it had before the give-back; twice, it insists (cage and
                // phoc maximise every window), and its size is accepted
                // rather than fought.
                if (suspended_ && normalAsked_ && !sizeSinceAsked_)
                    insists_ = ++unanswered_ >= 2;
                else
                    unanswered_ = 0;
                suspended_ = true;
                normalAsked_ = false;
                if (!insists_)
                    QTimer::singleShot(0, this, &SizeHold::giveBack);
            }
            break;
        case QEvent::Resize:
            if (suspended_ && normalAsked_)
                sizeSinceAsked_ = true;
            checkSoon();
            break;
        case QEvent::WindowTitleChange:
            if (bar_)
                bar_->update();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool isLarge() const { return window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen); }

    void giveBack()
    {
        if (!window_->isVisible())
            return;
        if (!isLarge()) {
            // The compositor took the state back itself.
            suspended_ = false;
            checkSoon();
            return;
        }
        normalAsked_ = true;
        sizeSinceAsked_ = false;
        window_->showNormal();
    }

    void checkSoon()
    {
        if (checkPending_)
            return;
        checkPending_ = true;
        QTimer::singleShot(0, this, &SizeHold::check);
    }

    void check()
    {
        checkPending_ = false;
        // The state that came with the size, before the size is judged.
        QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::AllEvents);
        if (suspended_) {
            if (!normalAsked_ || !sizeSinceAsked_)
                return;
            suspended_ = false;
            normalAsked_ = false;
        }
        if (!isLarge() && window_->size() != size_)
            window_->resize(size_);
    }

    QWidget *window_;
    QSize size_;
    QWidget *bar_;
    bool suspended_ = false;
    bool normalAsked_ = false;
    bool sizeSinceAsked_ = false;
    bool checkPending_ = false;
    bool insists_ = false;
    int unanswered_ = 0;
};

} // namespace

bool drawsOwnTitleBars()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && !compositorDrawsTitleBars();
}

void setFixedClientSize(QWidget *window, QSize clientSize, TitleBarButtons buttons)
{
    if (drawsOwnTitleBars()) {
        drawOwnTitleBar(window, clientSize, buttons);
        return;
    }
    window->setFixedSize(clientSize);
    holdX11WindowState(window);
    // Under a compositor that draws the title bar, a maximised or full-screen
    // state it imposes (sway's full-screen key does, on any window) leaves the
    // window at its size in the middle of the screen: give it back too.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        new SizeHold(window, clientSize, nullptr);
}

void drawOwnTitleBar(QWidget *window, QSize clientSize, TitleBarButtons buttons)
{
    // The title and button hints would make the toolkit drop the frameless one.
    window->setWindowFlags(window->windowType() | Qt::FramelessWindowHint);
    const QList<QWidget *> controls = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    auto *bar = new TitleBar(window, buttons);
    const int barHeight = bar->sizeHint().height();
    bar->setGeometry(0, 0, clientSize.width(), barHeight);
    // The client area's controls, laid out or placed, move down below the bar.
    if (QLayout *layout = window->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setTop(margins.top() + barHeight);
        layout->setContentsMargins(margins);
    } else {
        for (QWidget *control : controls)
            control->move(control->pos() + QPoint(0, barHeight));
    }
    const QSize size = clientSize + QSize(0, barHeight);
    window->resize(size);
    new SizeHold(window, size, bar);
}

} // namespace zelvane
