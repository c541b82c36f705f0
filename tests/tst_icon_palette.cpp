// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The icon in the About window against the window's background, on light,
// dark and high-contrast palettes: the exact black pictogram where black
// stands out, a colour that does (WCAG's 3:1 for graphics) where it does not,
// and the ground left clear.

#include "about_window.h"
#include "icon.h"
#include "test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QtTest>

using namespace zelvane;

namespace {

Rgb rgb(QRgb colour)
{
    return Rgb{static_cast<unsigned char>(qRed(colour)), static_cast<unsigned char>(qGreen(colour)),
               static_cast<unsigned char>(qBlue(colour))};
}

QPalette scheme(QColor window, QColor text)
{
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

} // namespace

class TestIconPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contrastRatioAsWcag();
    void pictureStandsOut_data();
    void pictureStandsOut();
    void cleanup() { QApplication::setPalette(QPalette()); }

private:
    // Checks the About window's picture as drawn now against the palette's
    // window colour; returns the colour of its pictogram's pixels.
    static QRgb checkPicture(FrmAbout &about, QColor window);
};

void TestIconPalette::contrastRatioAsWcag()
{
    QCOMPARE(contrastRatio({0, 0, 0}, {255, 255, 255}), 21.0);
    QCOMPARE(contrastRatio({255, 255, 255}, {0, 0, 0}), 21.0);
    QCOMPARE(contrastRatio({53, 53, 53}, {53, 53, 53}), 1.0);
    // Black on a dark theme's window colour, as measured there.
    QCOMPARE(qRound(contrastRatio({0, 0, 0}, {0x35, 0x35, 0x35}) * 100), 171);
}

void TestIconPalette::pictureStandsOut_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("black"); // the exact black pictogram expected
    QTest::addRow("light (Fusion)") << QColor(0xef, 0xef, 0xef) << QColor(Qt::black) << true;
    QTest::addRow("high contrast, white") << QColor(Qt::white) << QColor(Qt::black) << true;
    QTest::addRow("mid grey") << QColor(0x80, 0x80, 0x80) << QColor(Qt::black) << true;
    QTest::addRow("dark (Adwaita-dark)") << QColor(0x35, 0x35, 0x35) << QColor(0xee, 0xee, 0xec) << false;
    QTest::addRow("dark (Breeze Dark)") << QColor(0x20, 0x23, 0x26) << QColor(0xfc, 0xfc, 0xfc) << false;
    QTest::addRow("high contrast, black") << QColor(Qt::black) << QColor(Qt::white) << false;
    QTest::addRow("high contrast, yellow text") << QColor(Qt::black) << QColor(Qt::yellow) << false;
    // A scheme whose text colour itself hardly stands out: white, then.
    QTest::addRow("dark, dim text") << QColor(0x20, 0x20, 0x20) << QColor(0x40, 0x40, 0x40) << false;
}

QRgb TestIconPalette::checkPicture(FrmAbout &about, QColor window)
{
    auto *picture = about.findChild<QLabel *>(QStringLiteral("Picture1"));
    if (!picture) {
        QTest::qFail("no Picture1", __FILE__, __LINE__);
        return 0;
    }
    const QImage image = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.size() != QSize(32, 32)) {
        QTest::qFail(
            qPrintable(QStringLiteral("Picture1 drawn %1x%2, not 32x32").arg(image.width()).arg(image.height())),
            __FILE__, __LINE__);
        return 0;
    }
    const QRgb ground = window.rgb();
    QRgb ink = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000U;
            if (!programIcon().black(y, x)) {
                if (pixel != (ground | 0xff000000U)) {
                    QTest::qFail(qPrintable(QStringLiteral("the ground at %1,%2 is %3, not the window's %4")
                                                .arg(x)
                                                .arg(y)
                                                .arg(pixel, 8, 16)
                                                .arg(ground, 8, 16)),
                                 __FILE__, __LINE__);
                    return 0;
                }
                continue;
            }
            if (ink == 0)
                ink = pixel;
            if (pixel != ink) {
                QTest::qFail(qPrintable(QStringLiteral("the pictogram at %1,%2 is %3, elsewhere %4")
                                            .arg(x)
                                            .arg(y)
                                            .arg(pixel, 8, 16)
                                            .arg(ink, 8, 16)),
                             __FILE__, __LINE__);
                return 0;
            }
        }
    }
    const double ratio = contrastRatio(rgb(ink), rgb(ground));
    if (ratio < iconContrast)
        QTest::qFail(qPrintable(QStringLiteral("the pictogram (%1) on the window (%2): %3:1, under 3:1")
                                    .arg(ink, 8, 16)
                                    .arg(ground, 8, 16)
                                    .arg(ratio, 0, 'f', 2)),
                     __FILE__, __LINE__);
    return ink;
}

void TestIconPalette::pictureStandsOut()
{
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(bool, black);
    const QRgb opaqueBlack = 0xff000000U;
    // Opened under the palette.
    QApplication::setPalette(scheme(window, text));
    {
        FrmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QRgb ink = checkPicture(about, window);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ink == opaqueBlack, black);
    }
    // The palette changed while the window is open, from the default one.
    QApplication::setPalette(QPalette());
    FrmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QApplication::setPalette(scheme(window, text));
    // The toolkit hands the new palette to the widgets on its next turn.
    ZELVANE_TRY_COMPARE(about.palette().color(QPalette::Window), window);
    const QRgb ink = checkPicture(about, window);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ink == opaqueBlack, black);
}

QTEST_MAIN(TestIconPalette)
#include "tst_icon_palette.moc"
