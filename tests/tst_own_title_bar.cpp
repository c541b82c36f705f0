// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The title bar the program draws where the compositor draws none: the frame
// it gives a window, the states it gives back, its buttons, and the ERROR
// dialog shown there instead of the message box. On the offscreen platform;
// the nested-compositor test shows them on weston and mutter.

#include "error_report.h"
#include "title_bar.h"
#include "window_support.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

using namespace zelvane;

namespace {

// A window as MAIN is made: MAIN's client size with one of its controls placed
// in the client area, or, as the ERROR dialog, a layout.
const QSize clientSize = zelvane::test::expectedClientSize("MAIN");
const QRect controlPlace = zelvane::test::expectedRect("MAIN", "Command1");

std::unique_ptr<QWidget> makeWindow(bool laidOut)
{
    std::unique_ptr<QWidget> window;
    if (laidOut) {
        window = std::make_unique<QDialog>();
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(new QLabel(QStringLiteral("text"), window.get()));
    } else {
        window = std::make_unique<QWidget>(nullptr, Qt::Window);
        auto *control = new QPushButton(QStringLiteral("OK"), window.get());
        control->setObjectName(QStringLiteral("Control"));
        control->setGeometry(controlPlace);
    }
    return window;
}

QWidget *bar(QWidget *window)
{
    return window->findChild<QWidget *>(QStringLiteral("TitleBar"));
}

QAbstractButton *barButton(QWidget *window, const char *name)
{
    return window->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

// Every name, description and text the accessible tree under `root` gives.
QStringList accessibleTexts(QAccessibleInterface *root)
{
    QStringList texts;
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
        texts << root->text(kind);
    for (int i = 0; i < root->childCount(); ++i)
        texts << accessibleTexts(root->child(i));
    return texts;
}

} // namespace

class TestOwnTitleBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame_data();
    void frame();
    void statesAreGivenBack_data();
    void statesAreGivenBack();
    void largeSizeBeforeItsState();
    void buttons();
    void errorDialog();
};

void TestOwnTitleBar::frame_data()
{
    QTest::addColumn<bool>("laidOut");
    QTest::addColumn<bool>("minimise");
    QTest::addRow("placed controls, minimise and close") << false << true;
    QTest::addRow("laid out, close only") << true << false;
}

void TestOwnTitleBar::frame()
{
    QFETCH(bool, laidOut);
    QFETCH(bool, minimise);
    const auto window = makeWindow(laidOut);
    const int topMargin = laidOut ? window->layout()->contentsMargins().top() : 0;
    drawOwnTitleBar(window.get(), clientSize, minimise ? TitleBarButtons::MinimiseAndClose : TitleBarButtons::Close);

    // Frameless, with nothing in its flags that would make the toolkit draw
    // a frame again, and no maximum size for the toolkit to answer a
    // compositor's maximised state with.
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(window->windowFlags() & (Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    QWidget *titleBar = bar(window.get());
    QVERIFY(titleBar);
    const int height = titleBar->height();
    QVERIFY(height >= titleBar->fontMetrics().height());
    QCOMPARE(titleBar->geometry(), QRect(0, 0, clientSize.width(), height));
    QCOMPARE(window->size(), clientSize + QSize(0, height));
    // The client area below the bar is as it was: a layout's own margin
    // kept below the bar.
    if (laidOut)
        QCOMPARE(window->layout()->contentsMargins().top(), topMargin + height);
    else
        QCOMPARE(window->findChild<QWidget *>(QStringLiteral("Control"))->geometry(),
                 controlPlace.translated(0, height));

    // Buttons named for assistive technology, outside the tab order, close
    // at the end and minimise, where there is one, before it.
    QAbstractButton *close = barButton(window.get(), "TitleBarClose");
    QVERIFY(close);
    QCOMPARE(close->accessibleName(), QStringLiteral("Close"));
    QCOMPARE(close->focusPolicy(), Qt::NoFocus);
    QAbstractButton *minimiseButton = barButton(window.get(), "TitleBarMinimise");
    QCOMPARE(minimiseButton != nullptr, minimise);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(close->geometry().right() < clientSize.width() && close->geometry().right() >= clientSize.width() - 12);
    if (minimiseButton) {
        QCOMPARE(minimiseButton->accessibleName(), QStringLiteral("Minimize"));
        QCOMPARE(minimiseButton->focusPolicy(), Qt::NoFocus);
        // Apart, so that a click that misses minimise does not close.
        QVERIFY(close->geometry().left() - minimiseButton->geometry().right() - 1 >= 4);
    }
}

void TestOwnTitleBar::statesAreGivenBack_data()
{
    QTest::addColumn<Qt::WindowState>("state");
    QTest::addRow("maximised") << Qt::WindowMaximized;
    QTest::addRow("full screen") << Qt::WindowFullScreen;
}

void TestOwnTitleBar::statesAreGivenBack()
{
    QFETCH(Qt::WindowState, state);
    const auto window = makeWindow(false);
    drawOwnTitleBar(window.get(), clientSize, TitleBarButtons::MinimiseAndClose);
    const QSize size = window->size();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // As a compositor imposes it: the state comes with the screen's size.
    window->setWindowState(state);
    ZELVANE_TRY_COMPARE(window->windowState(), Qt::WindowNoState);
    ZELVANE_TRY_COMPARE(window->size(), size);

    // In the normal state, any other size is undone.
    window->resize(size * 2);
    ZELVANE_TRY_COMPARE(window->size(), size);
}

// The window's sizes and states, in the order they reach it.
class EventLog final : public QObject
{
public:
    QStringList entries;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent *>(event)->size();
            entries << QStringLiteral("size %1x%2").arg(size.width()).arg(size.height());
        } else if (event->type() == QEvent::WindowStateChange) {
            const Qt::WindowStates state = widget->windowState();
            entries << (state & Qt::WindowMaximized        ? QStringLiteral("maximised")
                            : state & Qt::WindowFullScreen ? QStringLiteral("full screen")
                                                           : QStringLiteral("normal"));
        }
        return false;
    }
};

void TestOwnTitleBar::largeSizeBeforeItsState()
{
    // Qt 6.11 delivers a compositor's configure as its size at once and its
    // state queued. The hold must read the state before it judges the size:
    // its own size, sent while the compositor holds the window large, is a
    // protocol error to weston.
    const auto window = makeWindow(false);
    drawOwnTitleBar(window.get(), clientSize, TitleBarButtons::MinimiseAndClose);
    const QSize size = window->size();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    EventLog log;
    window->installEventFilter(&log);

    QWindow *handle = window->windowHandle();
    const QRect screen = handle->screen()->geometry();
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(handle, screen);
    QWindowSystemInterface::handleWindowStateChanged(handle, Qt::WindowMaximized);
    const QString large = QStringLiteral("size %1x%2").arg(screen.width()).arg(screen.height());
    const QString maximised = QStringLiteral("maximised");
    ZELVANE_TRY_VERIFY(log.entries.contains(maximised) && window->windowState() == Qt::WindowNoState
                       && window->size() == size);

    // Nothing between the large size and its state.
    const auto from = log.entries.indexOf(large);
    QVERIFY2(from >= 0 && log.entries.value(from + 1) == maximised,
             qPrintable(QStringLiteral("expected \"%1\" then \"%2\", saw: %3")
                            .arg(large, maximised, log.entries.join(QStringLiteral(", ")))));
}

void TestOwnTitleBar::buttons()
{
    const auto window = makeWindow(false);
    drawOwnTitleBar(window.get(), clientSize, TitleBarButtons::MinimiseAndClose);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // A double-click on the bar, which maximises elsewhere, does nothing.
    QTest::mouseDClick(bar(window.get()), Qt::LeftButton, {}, QPoint(20, 5));
    QCOMPARE(window->windowState(), Qt::WindowNoState);

    barButton(window.get(), "TitleBarMinimise")->click();
    ZELVANE_TRY_VERIFY(window->windowState() & Qt::WindowMinimized);
    window->showNormal();
    barButton(window.get(), "TitleBarClose")->click();
    ZELVANE_TRY_VERIFY(!window->isVisible());
}

void TestOwnTitleBar::errorDialog()
{
    const QString text = QString::fromStdString(zelvane::test::expectedErrorText(2, "No such file or directory"));
    const QString title = zelvane::test::expectedCaption("ERROR");
    const auto dialog = makeErrorDialog(nullptr, text);
    QCOMPARE(dialog->windowTitle(), title);
    QVERIFY(dialog->isModal());
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), zelvane::test::expectedCaption("ERROR", "Ok"));
    QVERIFY(buttons.first()->isDefault());
    QVERIFY(buttons.first()->icon().isNull());
    // No icon, only the text.
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), text);
    QVERIFY(labels.first()->pixmap().isNull());

    // An alert named by its title, whose text a screen reader reads once.
    // The name is the dialog's own: Qt 6.4 derives one from the title, but
    // later releases do not for a dialog not yet shown.
    QCOMPARE(dialog->accessibleName(), title);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(dialog.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::AlertMessage);
    QCOMPARE(accessible->text(QAccessible::Name), title);
    QCOMPARE(accessibleTexts(accessible).count(text), 1);

    // OK ends it.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    buttons.first()->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestOwnTitleBar)
#include "tst_own_title_bar.moc"
