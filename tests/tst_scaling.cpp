// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Both windows at the scale factor set by QT_SCALE_FACTOR (ctest runs this at
// 1, 1.25, 1.5 and 2): the layout stays in logical pixels, no text is wider
// than its control, and the icon's device pixels are the source pixels scaled
// by a whole factor.

#include "about_window.h"
#include "icon.h"
#include "icon_qt.h"
#include "main_window.h"
#include "window_support.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include <cmath>

using namespace zelvane;
using zelvane::test::expectedClientSize;
using zelvane::test::expectedControls;
using zelvane::test::expectedRect;
using zelvane::test::FakeLauncher;
using zelvane::test::ModalWatch;

namespace {

qreal expectedRatio()
{
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

QString visibleText(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// Every text-bearing control: its text fits in the room the style gives it.
void checkTextsFit(QWidget *window)
{
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QFontMetrics metrics = widget->fontMetrics();
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            const int text = metrics.horizontalAdvance(visibleText(button->text()));
            const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            QVERIFY2(text + margins <= button->width(), qPrintable(button->objectName()));
            QVERIFY2(metrics.height() <= button->height(), qPrintable(button->objectName()));
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->text().isEmpty()) {
                QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->objectName()));
                QVERIFY2(metrics.height() <= label->height(), qPrintable(label->objectName()));
                QVERIFY2(label->geometry().right() < window->width(), qPrintable(label->objectName()));
            }
        } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
            QVERIFY(metrics.horizontalAdvance(box->title()) <= box->width());
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // One line of text fits the box's height inside its frame.
            const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
            QVERIFY2(metrics.height() <= edit->height() - 2 * frame + 2, qPrintable(edit->objectName()));
        }
    }
}

// The picture as drawn: black exactly where the source, scaled by `scale`, is
// black, wherever the label put it, and every other pixel the background: no
// grey from smoothing.
bool pictureMatches(const QImage &grabbed, int scale)
{
    const int side = IconBitmap::size * scale;
    int left = grabbed.width(), top = grabbed.height();
    for (int y = 0; y < grabbed.height(); ++y) {
        for (int x = 0; x < grabbed.width(); ++x) {
            if (grabbed.pixel(x, y) == qRgb(0, 0, 0)) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    // The source's first black pixel is at row 2, column 2.
    left -= 2 * scale;
    top -= 2 * scale;
    const QRgb background = grabbed.pixel(0, 0);
    for (int y = 0; y < grabbed.height(); ++y) {
        for (int x = 0; x < grabbed.width(); ++x) {
            const int sx = x - left, sy = y - top;
            const bool inside = sx >= 0 && sy >= 0 && sx < side && sy < side;
            const bool black = inside && programIcon().black(sy / scale, sx / scale);
            const QRgb expected = black ? qRgb(0, 0, 0) : background;
            if (grabbed.pixel(x, y) != expected)
                return false;
        }
    }
    return true;
}

} // namespace

class TestScaling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mainWindow();
    void aboutWindow();
};

void TestScaling::mainWindow()
{
    FakeLauncher launcher;
    MAIN window(launcher);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const qreal ratio = expectedRatio();
    QCOMPARE(window.devicePixelRatio(), ratio);
    const QSize size = expectedClientSize("MAIN");
    QCOMPARE(window.size(), size);
    QCOMPARE(window.grab().size(), size * ratio);
    for (const auto &part : expectedControls("MAIN")) {
        const auto *control = window.findChild<QWidget *>(QString::fromStdString(part.name));
        QVERIFY2(control, part.name.c_str());
        QCOMPARE(control->geometry(), expectedRect(part));
    }
    checkTextsFit(&window);

    // The window icon offers the whole-factor images; nothing is smoothed.
    const QIcon icon = window.windowIcon();
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    QVERIFY(icon.availableSizes().contains(QSize(64, 64)));
}

void TestScaling::aboutWindow()
{
    FakeLauncher launcher;
    MAIN window(launcher);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const qreal ratio = expectedRatio();

    bool seen = false;
    ModalWatch watch([&](QWidget *modal) {
        auto *about = qobject_cast<FrmAbout *>(modal);
        auto close = qScopeGuard([modal] { modal->close(); });
        QVERIFY(about);
        seen = true;
        const QSize size = expectedClientSize("FrmAbout");
        QCOMPARE(about->size(), size);
        QCOMPARE(about->grab().size(), size * ratio);
        checkTextsFit(about);

        auto *picture = about->findChild<QLabel *>(QStringLiteral("Picture1"));
        const QRect place = expectedRect("FrmAbout", "Picture1");
        QCOMPARE(picture->geometry(), place);
        const QImage grabbed = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(grabbed.size(), place.size() * ratio);
        const int scale = std::max(1, int(std::floor(ratio + 0.001)));
        if (!pictureMatches(grabbed, scale))
            grabbed.save(QStringLiteral(ZELVANE_BINARY_DIR "/picture-at-%1.png").arg(ratio));
        QVERIFY2(pictureMatches(grabbed, scale), "the icon is not the source scaled by a whole factor");
    });
    window.findChild<QPushButton *>(QStringLiteral("Command3"))->click();
    QVERIFY(seen);
}

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
