// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The text box's one-line rule, that both forms apply after each change: the
// inserted text ends at its first line break, and the text before it stays.

#include "one_line.h"

#include <QtTest>

#include <string>

class TestOneLine final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insertedLineBreakCut_data();
    void insertedLineBreakCut();
};

void TestOneLine::insertedLineBreakCut_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after"); // "|" is the cursor the change left
    QTest::addColumn<QString>("kept");

    // Where the text before and after share characters around the insertion,
    // only the cursor tells where it was; what the user typed must stay.
    QTest::addRow("a break after a repeat, at the start") << "a" << "a\n|a" << "aa";
    QTest::addRow("a break after a repeat, in the middle") << "xa" << "xa\n|a" << "xaa";
    QTest::addRow("the break typed first") << "a" << "\n|a" << "a";
    QTest::addRow("at the end") << "a" << "aa\n|" << "aa";
    QTest::addRow("cursor left at the end") << "a" << "a\na|" << "a";
    QTest::addRow("no break") << "a" << "ab|" << "ab";
}

void TestOneLine::insertedLineBreakCut()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, kept);

    const std::u16string beforeText = before.toStdU16String();
    const auto cursor = static_cast<std::size_t>(after.indexOf(QLatin1Char('|')));
    const std::u16string afterText = QString(after).remove(QLatin1Char('|')).toStdU16String();
    const auto cut = zelvane::one_line::insertedLineBreakCut(std::u16string_view(beforeText),
                                                             std::u16string_view(afterText), cursor);
    QVERIFY2(
        cut.from <= cut.to && cut.to <= afterText.size(),
        qPrintable(QStringLiteral("cut [%1, %2) of %3 characters").arg(cut.from).arg(cut.to).arg(afterText.size())));
    std::u16string left = afterText;
    left.erase(cut.from, cut.to - cut.from);
    QCOMPARE(QString::fromStdU16String(left), kept);
}

QTEST_GUILESS_MAIN(TestOneLine)
#include "tst_one_line.moc"
