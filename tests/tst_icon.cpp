// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The program icon against its definition, row by row and column by column,
// and its scaled images against the source.

#include "icon.h"
#include "icon_qt.h"

#include <QtTest>

using namespace zelvane;

namespace {

// The icon as defined: a window pictogram, black on transparent.
bool definedBlack(int row, int column)
{
    if (row < 2 || row > 29 || column < 2 || column > 30)
        return false;
    if (row == 2 || row == 8 || row == 29)
        return true;
    if (row >= 9)
        return column == 2 || column == 30;
    // The title bar, rows 3 to 7, with a small ring in columns 5 to 8.
    if (column == 2 || column >= 11)
        return true;
    if (row == 4 || row == 6)
        return column >= 5 && column <= 8;
    if (row == 5)
        return column == 5 || column == 8;
    return false;
}

// Every device pixel is the source pixel under it, fully black or fully clear.
bool matchesSource(const QImage &image, int scale)
{
    if (image.width() != 32 * scale || image.height() != 32 * scale)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool black = programIcon().black(y / scale, x / scale);
            if (black ? pixel != qRgba(0, 0, 0, 255) : qAlpha(pixel) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

class TestIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bitmapIsTheDefinedPictogram();
    void scaledImages_data();
    void scaledImages();
    void windowIconHasWholeFactorSizes();
};

void TestIcon::bitmapIsTheDefinedPictogram()
{
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 32; ++column) {
            if (programIcon().black(row, column) != definedBlack(row, column))
                QFAIL(qPrintable(QStringLiteral("pixel at row %1, column %2").arg(row).arg(column)));
        }
    }
}

void TestIcon::scaledImages_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("scale");
    QTest::addRow("1") << 1.0 << 1;
    QTest::addRow("1.25") << 1.25 << 1;
    QTest::addRow("1.5") << 1.5 << 1;
    QTest::addRow("2") << 2.0 << 2;
    QTest::addRow("3") << 3.0 << 3;
}

void TestIcon::scaledImages()
{
    QFETCH(qreal, ratio);
    QFETCH(int, scale);
    QVERIFY(matchesSource(programIconImage(scale), scale));
    const QPixmap pixmap = programIconPixmap(ratio);
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    QVERIFY(matchesSource(pixmap.toImage().convertToFormat(QImage::Format_ARGB32), scale));
}

void TestIcon::windowIconHasWholeFactorSizes()
{
    const QList<QSize> sizes = programWindowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(32, 32)));
    QVERIFY(sizes.contains(QSize(64, 64)));
    QVERIFY(
        matchesSource(programWindowIcon().pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32), 2));
}

QTEST_MAIN(TestIcon)
#include "tst_icon.moc"
