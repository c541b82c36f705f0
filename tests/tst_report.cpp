// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The encoder's report: file names as a console or a window may show them,
// and the report as a console in the user's character set may.

#include "console_text.h"
#include "report.h"

#include <QtTest>

using namespace tavik;

// Checks how bytes become text that can be shown, and how a count of bytes is worded, by calling
// the functions directly and comparing their results with fixed ones. A slot ending in _data fills
// a table, and QtTest runs the slot of the same name without that ending once for each row, which
// fetches its columns by name. File names and console text travel as QByteArray, so that bytes
// that are not valid UTF-8 reach both the function and the comparison unchanged. The rows share no
// state, and no window or display is needed.
class TestReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownName_data();
    void shownName();
    void summaryShowsTheOutputsName();
    void forConsole_data();
    void forConsole();
    void amountRead_data();
    void amountRead();
};

void TestReport::shownName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");

    // clang-format off
    QTest::addRow("plain") << QByteArray("notes.txt") << QByteArray("notes.txt");
    QTest::addRow("blanks, quotes, backslashes") << QByteArray(" \"a\" b\\c.txt") << QByteArray(" \"a\" b\\c.txt");
    // A hex escape in C++ takes every hex digit after it, so the literal is split before the b of
    // "bung", which would otherwise be read as part of the escape.
    QTest::addRow("letters of other scripts") << QByteArray("\xC3\x9C" "bung \xE6\x97\xA5\xE6\x9C\xAC.txt")
                                              << QByteArray("\xC3\x9C" "bung \xE6\x97\xA5\xE6\x9C\xAC.txt");
    QTest::addRow("terminal escapes") << QByteArray("\x1B[2J\x1B]0;owned\x07.txt")
                                      << QByteArray("\\e[2J\\e]0;owned\\a.txt");
    QTest::addRow("tab, line breaks, backspace") << QByteArray("a\tb\nc\rd\be\vf\fg")
                                                 << QByteArray("a\\tb\\nc\\rd\\be\\vf\\fg");
    // Controls without a short escape such as \t are shown by code point, in four hex digits.
    QTest::addRow("other controls and DEL") << QByteArray("a\x01" "b\x7F" "c") << QByteArray("a<U+0001>b<U+007F>c");
    // C2 9B is valid UTF-8 for U+009B, so the code point is shown; a lone byte 9B, two rows on, is
    // shown as \x9B.
    QTest::addRow("C1 control sequence introducer") << QByteArray("a\xC2\x9B" "2Jb") << QByteArray("a<U+009B>2Jb");
    // E2 80 AE is U+202E, which makes what follows run right to left: "txt.exe" would look like
    // "exe.txt".
    QTest::addRow("reordering and zero-width") << QByteArray("invoice\xE2\x80\xAEtxt.exe\xE2\x80\x8B")
                                               << QByteArray("invoice<U+202E>txt.exe<U+200B>");
    QTest::addRow("line separator") << QByteArray("a\xE2\x80\xA8" "b") << QByteArray("a<U+2028>b");
    // The final C3 starts a two-byte character whose second byte is missing.
    QTest::addRow("bytes that are not UTF-8") << QByteArray("a\xFF\x9B" "b\xC3") << QByteArray("a\\xFF\\x9Bb\\xC3");
    // C0 AF would decode to a slash and ED A0 80 to U+D800; UTF-8 allows neither, so each byte is
    // escaped by itself.
    QTest::addRow("overlong form and surrogate") << QByteArray("\xC0\xAF\xED\xA0\x80")
                                                 << QByteArray("\\xC0\\xAF\\xED\\xA0\\x80");
    QTest::addRow("empty") << QByteArray() << QByteArray();
    // clang-format on
}

void TestReport::shownName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    // The qualified name is needed: inside this class a bare shownName is the slot.
    QCOMPARE(QByteArray::fromStdString(tavik::shownName(name.toStdString())), shown);
}

void TestReport::summaryShowsTheOutputsName()
{
    FileResult result;
    result.ok = true;
    result.outputPath = "/tmp/\x1B]0;owned\x07.txt.morse";
    // The line break in the expected text pins the end of the name as well.
    QVERIFY(formatSummary(result).starts_with("Wrote /tmp/\\e]0;owned\\a.txt.morse\n"));
}

void TestReport::forConsole_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");

    // U+011B ě is C4 9B in UTF-8: 9B is the CSI of an 8-bit terminal.
    // clang-format off
    QTest::addRow("UTF-8: as it is") << QByteArray("UTF-8") << QByteArray("\xC4\x9B" "2J.txt \xE2\x94\x80")
                                     << QByteArray("\xC4\x9B" "2J.txt \xE2\x94\x80");
    QTest::addRow("C locale: all but ASCII escaped") << QByteArray("ANSI_X3.4-1968") << QByteArray("\xC4\x9B" "2J.txt")
                                                     << QByteArray("\\xC4\\x9B2J.txt");
    // The escapes that shownName makes are plain ASCII and pass through once more without their
    // backslashes being doubled.
    QTest::addRow("C locale: line breaks and escapes kept")
        << QByteArray("ANSI_X3.4-1968") << QByteArray("Wrote \\e<U+202E>\\xFF.txt\n") << QByteArray("Wrote \\e<U+202E>\\xFF.txt\n");
    QTest::addRow("Latin-2 has the letter") << QByteArray("ISO-8859-2") << QByteArray("\xC4\x9B" "2J") << QByteArray("\xEC" "2J");
    // The fallback works per character: é becomes the byte E9, while ě, which the set lacks,
    // becomes its two UTF-8 bytes, escaped.
    QTest::addRow("Latin-1 has one letter, not the other")
        << QByteArray("ISO-8859-1") << QByteArray("\xC3\xA9\xC4\x9B") << QByteArray("\xE9\\xC4\\x9B");
    // KOI8-R has this line at byte 0x80, but 0x80 to 0x9F are control codes to an 8-bit terminal,
    // so it is escaped all the same.
    QTest::addRow("KOI8-R: a letter, and a line drawn with a byte 0x80")
        << QByteArray("KOI8-R") << QByteArray("\xD0\x96\xE2\x94\x80") << QByteArray("\xF6\\xE2\\x94\\x80");
    QTest::addRow("Latin-1: a C1 control") << QByteArray("ISO-8859-1") << QByteArray("a\xC2\x9B" "b")
                                           << QByteArray("a\\xC2\\x9Bb");
    QTest::addRow("a set the system does not know") << QByteArray("NO-SUCH-SET") << QByteArray("\xC3\xA9!")
                                                    << QByteArray("\\xC3\\xA9!");
    // Both bytes are letters in Latin-2, yet they are escaped, because the input is read as UTF-8.
    QTest::addRow("not UTF-8") << QByteArray("ISO-8859-2") << QByteArray("\xFF\xC4") << QByteArray("\\xFF\\xC4");
    // clang-format on
}

void TestReport::forConsole()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(tavik::forConsole(text.toStdString(), charset.toStdString())), shown);
}

void TestReport::amountRead_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    // QtTest checks each value against its column's type, hence the casts to quint64; a plain
    // literal is stored as a QString.
    QTest::addRow("nothing yet") << quint64(0) << "Read 0 bytes so far";
    QTest::addRow("one byte") << quint64(1) << "Read 1 byte so far";
    QTest::addRow("under a kilobyte") << quint64(999) << "Read 999 bytes so far";
    QTest::addRow("a kilobyte") << quint64(1000) << "Read 1,000 bytes (1.0 kB) so far";
    QTest::addRow("rounded") << quint64(262144) << "Read 262,144 bytes (262.1 kB) so far";
    // 999,960 / 1,000 is 999.96, which one decimal would round to 1000.0 kB, so the next unit is
    // used.
    QTest::addRow("rounded up into the next unit") << quint64(999960) << "Read 999,960 bytes (1.0 MB) so far";
    QTest::addRow("gigabytes") << quint64(12'345'678'901) << "Read 12,345,678,901 bytes (12.3 GB) so far";
    QTest::addRow("the most there can be")
        << quint64(UINT64_MAX) << "Read 18,446,744,073,709,551,615 bytes (18.4 EB) so far";
}

void TestReport::amountRead()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(formatAmountRead(bytes)), text);
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
