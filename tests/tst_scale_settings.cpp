// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The scale settings the toolkit is given: which can work, and that one that
// cannot is taken out of the environment before the toolkit starts.

#include "scale_settings.h"

#include <QtTest>

using namespace zelvane;

// Checks the judging of scale settings at two levels. A table of variable, value and expected
// verdict goes straight to unusableScaleReason, whose empty answer means the value can be used.
// Then dropUnusableScaleSettings runs on the real process environment and must clear just the
// setting that cannot work.
class TestScaleSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settings_data();
    void settings();
    void unusableSettingIsDropped();
};

// QTest calls this first and then runs settings() once per row. The column names must match the
// QFETCH names there.
void TestScaleSettings::settings_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("usable");

    const QByteArray one = "QT_SCALE_FACTOR", screens = "QT_SCREEN_SCALE_FACTORS";
    // clang-format off
    QTest::addRow("unset") << one << QByteArray() << true;
    QTest::addRow("1") << one << QByteArray("1") << true;
    QTest::addRow("1.25") << one << QByteArray("1.25") << true;
    QTest::addRow("blanks around") << one << QByteArray(" 2 ") << true;
    QTest::addRow("smallest") << one << QByteArray("0.25") << true;
    QTest::addRow("largest") << one << QByteArray("16") << true;
    QTest::addRow("0: a window never shown") << one << QByteArray("0") << false;
    QTest::addRow("-1: a crash") << one << QByteArray("-1") << false;
    QTest::addRow("too small to see") << one << QByteArray("0.01") << false;
    QTest::addRow("larger than any screen") << one << QByteArray("100") << false;
    QTest::addRow("huge") << one << QByteArray("1e9") << false;
    // A NaN compares false with every limit, so a check for too small or too large alone would let
    // it through.
    QTest::addRow("NaN") << one << QByteArray("nan") << false;
    QTest::addRow("infinity") << one << QByteArray("inf") << false;
    QTest::addRow("not a number") << one << QByteArray("big") << false;
    QTest::addRow("a decimal comma") << one << QByteArray("1,5") << false;
    QTest::addRow("screens in order") << screens << QByteArray("1;2") << true;
    QTest::addRow("screens by name") << screens << QByteArray("HDMI-1=1.5;DP-2=2") << true;
    // A trailing separator leaves an empty last entry, which is allowed; a name with no number
    // after it, as in HDMI-1= below, is not.
    QTest::addRow("an empty entry") << screens << QByteArray("2;") << true;
    QTest::addRow("one screen at 0") << screens << QByteArray("2;0") << false;
    QTest::addRow("a named screen at infinity") << screens << QByteArray("HDMI-1=inf") << false;
    QTest::addRow("a screen at 1e9") << screens << QByteArray("1e9") << false;
    QTest::addRow("a name without a factor") << screens << QByteArray("HDMI-1=") << false;
    // clang-format on
}

void TestScaleSettings::settings()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(bool, usable);
    const std::string reason = unusableScaleReason(variable.constData(), value);
    QCOMPARE(reason.empty(), usable);
}

void TestScaleSettings::unusableSettingIsDropped()
{
    // One bad and one good setting at once: dropping the first must leave the other's text as it
    // was. The second half swaps the roles and sets both again, since one is gone by then.
    qputenv("QT_SCALE_FACTOR", "0");
    qputenv("QT_SCREEN_SCALE_FACTORS", "1;2");
    dropUnusableScaleSettings("test");
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
    QCOMPARE(qgetenv("QT_SCREEN_SCALE_FACTORS"), QByteArray("1;2"));

    qputenv("QT_SCALE_FACTOR", "1.5");
    qputenv("QT_SCREEN_SCALE_FACTORS", "-1");
    dropUnusableScaleSettings("test");
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("1.5"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"));
}

// A QCoreApplication is enough, so the values put into the environment scale no window here.
QTEST_GUILESS_MAIN(TestScaleSettings)
#include "tst_scale_settings.moc"
