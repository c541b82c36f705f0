// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The toolkit-free window descriptions that both forms are built from: twips
// to pixels, the font's scale, each description holding together.

#include "about_window_description.h"
#include "main_window_description.h"

#include <QtTest>

#include <set>

using namespace zelvane::description;

// Checks the window descriptions as plain data, without opening a window. One table test compares
// the twips-to-pixels conversion with worked results; the other walks through the controls of each
// of the two windows, verifies the rules between them, then compares the computed tab order with
// the expected names. The macro makes the pointer type known to Qt's meta-types, so that it can be
// a column.
Q_DECLARE_METATYPE(const Window *)

class TestWindowDescription final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toPixels_data();
    void toPixels();
    void fontScale_data();
    void fontScale();
    void description_data();
    void description();
};

void TestWindowDescription::toPixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::addRow("MAIN's width at 96 dpi") << 4095 << 96 << 273;
    QTest::addRow("MAIN's width at 144 dpi") << 4095 << 144 << 410;
    // A pixel is 1440 / dpi twips: 1185 * 144 / 1440 = 118.5, which must become 119. Rounding
    // halves to even would give 118 here, and 94 instead of 95 in the next row.
    QTest::addRow("MAIN's height at 144 dpi, half a pixel up") << 1185 << 144 << 119;
    QTest::addRow("FrmAbout's height at 144 dpi") << 945 << 144 << 95;
    QTest::addRow("FrmAbout's width at 192 dpi") << 4110 << 192 << 548;
    QTest::addRow("one pixel at 96 dpi") << 15 << 96 << 1;
    QTest::addRow("less than half a pixel") << 7 << 96 << 0;
    QTest::addRow("at 120 dpi") << 855 << 120 << 71;
    QTest::addRow("zero") << 0 << 144 << 0;
}

void TestWindowDescription::toPixels()
{
    QFETCH(int, twips);
    QFETCH(int, dpi);
    QFETCH(int, pixels);
    // The full name is needed: inside this class a plain toPixels means the test slot.
    QCOMPARE(zelvane::description::toPixels(twips, dpi), pixels);
}

// Measured fonts, as the toolkits give them (line; width of the 52 letters).
void TestWindowDescription::fontScale_data()
{
    QTest::addColumn<double>("line");
    QTest::addColumn<double>("sampleWidth");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("scale");
    QTest::addRow("DejaVu Sans 9, Qt") << 13.97 << 385.0 << 96 << 1.0;
    QTest::addRow("Wine's message font") << 13.0 << 359.0 << 96 << 1.0;
    QTest::addRow("Wine's message font at 144 dpi") << 20.0 << 549.0 << 144 << 1.0;
    QTest::addRow("a smaller font: no shrinking") << 10.0 << 250.0 << 96 << 1.0;
    QTest::addRow("a taller line alone") << 18.0 << 385.0 << 96 << 1.2;
    QTest::addRow("wider letters alone") << 13.0 << 468.0 << 96 << 1.2;
    QTest::addRow("both: the larger") << 18.0 << 507.0 << 96 << 1.3;
    QTest::addRow("the same at twice the density") << 36.0 << 1014.0 << 192 << 1.3;
}

void TestWindowDescription::fontScale()
{
    QFETCH(double, line);
    QFETCH(double, sampleWidth);
    QFETCH(int, dpi);
    QFETCH(double, scale);
    QCOMPARE(zelvane::description::fontScale({line, sampleWidth}, dpi), scale);
    // Grown by 1.2, MAIN's 4095 twips are 327.6 pixels at 96 dpi.
    if (scale == 1.2)
        QCOMPARE(zelvane::description::toPixels(4095, 96, scale), 328);
}

void TestWindowDescription::description_data()
{
    QTest::addColumn<const Window *>("window");
    QTest::addColumn<QStringList>("tabOrder");
    QTest::addColumn<QString>("defaultButton");
    QTest::addRow("MAIN") << &main_window::window
                          << QStringList{QStringLiteral("FileName"), QStringLiteral("Command1"),
                                         QStringLiteral("Command2"), QStringLiteral("Command3")}
                          << QStringLiteral("Command1");
    QTest::addRow("FrmAbout") << &about_window::window() << QStringList{QStringLiteral("CommandOk")}
                              << QStringLiteral("CommandOk");
}

// Unique names and tab indices, one default push button, every control inside
// its parent (a frame), and the controls that take the focus in the order the
// window's text gives.
void TestWindowDescription::description()
{
    QFETCH(const Window *, window);
    QFETCH(QStringList, tabOrder);
    QFETCH(QString, defaultButton);

    std::set<std::string_view> names;
    std::set<int> tabIndices;
    int defaults = 0;
    for (const Control &c : window->controls) {
        const QString name = QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size()));
        QVERIFY2(names.insert(c.name).second, qPrintable(name));
        QVERIFY2(tabIndices.insert(c.tabIndex).second, qPrintable(name));
        int width = window->clientWidth, height = window->clientHeight;
        if (c.parent != noParent) {
            QVERIFY2(c.parent < window->controls.size(), qPrintable(name));
            const Control &parent = window->controls[c.parent];
            QVERIFY2(parent.kind == Kind::GroupBox, qPrintable(name));
            width = parent.width;
            height = parent.height;
        }
        // A label has a place and no size: it is sized to its text.
        if (c.kind == Kind::Label)
            QVERIFY2(c.left >= 0 && c.top >= 0 && c.width == 0 && c.height == 0, qPrintable(name));
        else
            QVERIFY2(c.left >= 0 && c.top >= 0 && c.width > 0 && c.height > 0, qPrintable(name));
        QVERIFY2(c.left + c.width <= width && c.top + c.height <= height, qPrintable(name));
        if (c.defaultButton) {
            QCOMPARE(c.kind, Kind::PushButton);
            QCOMPARE(name, defaultButton);
            ++defaults;
        }
    }
    QCOMPARE(defaults, 1);
    QStringList order;
    for (const std::size_t i : zelvane::description::tabOrder(*window))
        order << QString::fromUtf8(window->controls[i].name.data(),
                                   static_cast<qsizetype>(window->controls[i].name.size()));
    QCOMPARE(order, tabOrder);
}

QTEST_GUILESS_MAIN(TestWindowDescription)
#include "tst_window_description.moc"
