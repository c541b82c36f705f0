// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The About window as opened from the main window: content, layout, placement,
// modality, the ways to close it, and that nothing of it is kept.

#include "about_window.h"
#include "icon_qt.h"
#include "main_window.h"
#include "window_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace zelvane;
using zelvane::test::expectedCaption;
using zelvane::test::expectedClientSize;
using zelvane::test::expectedRect;
using zelvane::test::FakeLauncher;
using zelvane::test::ModalWatch;

// Drives the About window through the real main window and checks what the user would see and do
// there. Each test gets a main window built afresh by init() and dropped by cleanup(). The tests
// share openAbout(), which presses the button, hands the open modal window to a callback and, once
// the press has returned, confirms that nothing of the window is left. A check that fails inside a
// callback leaves only that callback, so some tests also keep a flag or a count and verify it
// afterwards.
class TestAboutWindow : public QObject
{
    Q_OBJECT

public:
    // The ways to close the About window.
    enum class Close { Return, KeypadEnter, AltO, ClickOk, CloseBox };
    Q_ENUM(Close)

private Q_SLOTS:
    void init();
    void cleanup();
    void content();
    void centredEachTime();
    void closes_data();
    void closes();
    void mainWindowBlockedWhileOpen();

private:
    // Presses About and runs `inspect` on the About window while it is open;
    // returns once the press has returned.
    void openAbout(const std::function<void(FrmAbout *)> &inspect);

    // Declared before main_, so it is destroyed after the window that was built with it. init()
    // does not replace it, so recorded lines carry over from one test to the next.
    FakeLauncher launcher_;
    std::unique_ptr<MAIN> main_;
};

void TestAboutWindow::init()
{
    main_ = std::make_unique<MAIN>(launcher_);
    main_->show();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
}

void TestAboutWindow::cleanup()
{
    main_.reset();
}

// The click blocks while the modal window is open, so `inspect` cannot run after it; the watch has
// to be set up first and calls back from within the click.
void TestAboutWindow::openAbout(const std::function<void(FrmAbout *)> &inspect)
{
    bool seen = false;
    ModalWatch watch([&](QWidget *modal) {
        auto *about = qobject_cast<FrmAbout *>(modal);
        QVERIFY(about);
        seen = true;
        // Shown comes before active: keys and focus are the active window's.
        QVERIFY(QTest::qWaitForWindowActive(about, 30000));
        inspect(about);
        // Most callbacks leave the window open, and the click would then not return. closes() has
        // normally closed it already.
        if (about->isVisible())
            about->close();
    });
    main_->findChild<QPushButton *>(QStringLiteral("Command3"))->click();
    // The press returns only once the window has closed, and it is gone.
    QVERIFY(seen);
    QCOMPARE(main_->findChildren<FrmAbout *>().size(), 0);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestAboutWindow::content()
{
    openAbout([](FrmAbout *about) {
        QCOMPARE(about->objectName(), QStringLiteral("FrmAbout"));
        QCOMPARE(about->windowTitle(), expectedCaption("FrmAbout"));
        QCOMPARE(about->size(), expectedClientSize("FrmAbout"));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        const Qt::WindowFlags flags = about->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(about->isModal());
        // Qt sets this attribute when a widget is given a font of its own, so the window must use
        // the inherited one.
        QVERIFY(!about->testAttribute(Qt::WA_SetFont));

        auto *picture = about->findChild<QLabel *>(QStringLiteral("Picture1"));
        QVERIFY(picture);
        QCOMPARE(picture->geometry(), expectedRect("FrmAbout", "Picture1"));
        QCOMPARE(picture->frameShape(), QFrame::NoFrame);
        const QPixmap pixmap = picture->pixmap();
        // Images of different formats compare unequal even with the same pixels, so both are
        // brought to one format first.
        QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32),
                 programIconImage(1).convertToFormat(QImage::Format_ARGB32));

        auto *ok = about->findChild<QPushButton *>(QStringLiteral("CommandOk"));
        QVERIFY(ok);
        const auto labels = zelvane::test::expectedControls("FrmAbout", "label");
        // With an empty table the loop below would pass without checking a label.
        QVERIFY(!labels.empty());
        for (const auto &expected : labels) {
            const char *name = expected.name.c_str();
            auto *label = about->findChild<QLabel *>(QString::fromStdString(expected.name));
            QVERIFY2(label, name);
            QCOMPARE(label->text(), expectedCaption(expected));
            QCOMPARE(label->pos(), expectedRect(expected).topLeft());
            // One line, sized to fit, inside the window and clear of the button.
            QCOMPARE(label->size(), label->sizeHint());
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
            // right() is the last column inside the label: in a window 300 wide it may be at most
            // 295, which leaves columns 296 to 299 free.
            QVERIFY2(label->geometry().right() < about->width() - 4, name);
            QVERIFY2(!label->geometry().intersects(ok->geometry()), name);
        }
        // Nothing shown that the table does not list.
        QCOMPARE(std::size_t(about->findChildren<QLabel *>().size()), labels.size() + 1);

        QCOMPARE(ok->text(), expectedCaption("FrmAbout", "CommandOk"));
        QCOMPARE(ok->geometry(), expectedRect("FrmAbout", "CommandOk"));
        QVERIFY(ok->isDefault());
        ZELVANE_TRY_COMPARE(QApplication::focusWidget(), ok);
    });
}

void TestAboutWindow::centredEachTime()
{
    QList<QRect> places;
    for (int i = 0; i < 3; ++i)
        openAbout([&places](FrmAbout *about) { places << about->frameGeometry(); });

    const QRect available = main_->screen()->availableGeometry();
    // An opening that failed adds no place, so the count is checked before the list is indexed.
    QCOMPARE(places.size(), 3);
    QCOMPARE(places[1], places[0]);
    QCOMPARE(places[2], places[0]);
    // Integer centres can differ by one: in a width of 1001 the centre is 500, while a window 400
    // wide placed at 300 has its centre at 499.
    QVERIFY(qAbs(places[0].center().x() - available.center().x()) <= 1);
    QVERIFY(qAbs(places[0].center().y() - available.center().y()) <= 1);
}

void TestAboutWindow::closes_data()
{
    QTest::addColumn<Close>("how");
    QTest::addRow("Return") << Close::Return;
    QTest::addRow("keypad Enter") << Close::KeypadEnter;
    QTest::addRow("Alt+O") << Close::AltO;
    QTest::addRow("OK clicked") << Close::ClickOk;
    QTest::addRow("close box") << Close::CloseBox;
}

void TestAboutWindow::closes()
{
    QFETCH(Close, how);
    // Stays false when the chosen way did not close the window, even though openAbout() then
    // closes it itself.
    bool closed = false;
    openAbout([&](FrmAbout *about) {
        QWindow *window = about->windowHandle();
        switch (how) {
        case Close::Return:
            QTest::keyClick(window, Qt::Key_Return);
            break;
        case Close::KeypadEnter:
            QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Close::AltO:
            // The focus reaches the window's control after the window is
            // active; until then the key would go to nothing, or to MAIN.
            ZELVANE_TRY_VERIFY(QApplication::focusWidget() && about->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
            break;
        case Close::ClickOk:
            QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("CommandOk")), Qt::LeftButton);
            break;
        case Close::CloseBox:
            // close() returns false if the window refuses the close event.
            QVERIFY(window->close());
            break;
        }
        ZELVANE_TRY_VERIFY(!about->isVisible());
        closed = true;
    });
    QVERIFY(closed);
}

void TestAboutWindow::mainWindowBlockedWhileOpen()
{
    openAbout([this](FrmAbout *) {
        auto *ok = main_->findChild<QPushButton *>(QStringLiteral("Command1"));
        // Sent to the window's handle and not to the button, so that the input takes the route on
        // which Qt holds back events for a window blocked by a modal one.
        QTest::mouseClick(main_->windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
        zelvane::test::typeText(main_->windowHandle(), QStringLiteral("typed"));
        QTest::keyClick(main_->windowHandle(), Qt::Key_Return);
    });
    // Looked at once the About window is gone: neither the click nor Return may have launched
    // anything, and none of the typed text may have reached the field.
    QVERIFY(launcher_.lines.empty());
    QCOMPARE(main_->findChild<QLineEdit *>(QStringLiteral("FileName"))->text(), QString());
}

QTEST_MAIN(TestAboutWindow)
#include "tst_about_window.moc"
