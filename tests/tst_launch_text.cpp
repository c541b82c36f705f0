// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The launch's pure parts: the command line, its split into words and the
// error report's text, the latter under a German locale.

#include "expected_layouts.h"
#include "launch.h"
#include "process_basics.h"

#include <QtTest>

#include <cerrno>
#include <clocale>
#include <cstring>

using namespace zelvane;

namespace {

// Decodes each word from UTF-8, the encoding toStdString() writes, so non-ASCII words survive the
// round trip. A QStringList lets QCOMPARE name the first index that differs when a split goes
// wrong.
QStringList toStringList(const std::vector<std::string> &words)
{
    QStringList list;
    for (const std::string &word : words)
        list << QString::fromStdString(word);
    return list;
}

} // namespace

// Each test slot runs once per row of the slot with the same name plus _data. QFETCH finds a
// column by its name and type, so renaming or retyping a column means changing both slots
// together.
class TestLaunchText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandLine_data();
    void commandLine();
    void errorReport_data();
    void errorReport();
    void descriptionsStayEnglish_data();
    void descriptionsStayEnglish();
};

// Each row holds the typed text, the whole line built from it and the words that line splits into.
// The line is the program name, one space and the typed text unchanged.
void TestLaunchText::commandLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");

    const QString program = QStringLiteral("TAVIK.EXE");
    // The separating space is there even with nothing typed, and the split must not turn it into
    // an empty second word.
    QTest::addRow("empty") << QString() << QStringLiteral("TAVIK.EXE ") << QStringList{program};
    QTest::addRow("plain name") << QStringLiteral("notes.txt") << QStringLiteral("TAVIK.EXE notes.txt")
                                << QStringList{program, QStringLiteral("notes.txt")};
    // The line keeps all blanks: one separator plus the two typed gives three spaces before "my".
    // The split treats a run of spaces and tabs as one break and drops those at the end, leaving
    // four words.
    QTest::addRow("blanks before, inside, after")
        << QStringLiteral("  my  long\tname.txt \t") << QStringLiteral("TAVIK.EXE   my  long\tname.txt \t")
        << QStringList{program, QStringLiteral("my"), QStringLiteral("long"), QStringLiteral("name.txt")};
    QTest::addRow("only blanks") << QStringLiteral(" \t ") << QStringLiteral("TAVIK.EXE  \t ") << QStringList{program};
    // Quotes neither group nor disappear: "my file.txt" in double quotes breaks at its space into
    // two words, each keeping its one quote character.
    QTest::addRow("quotes pass through") << QStringLiteral("\"my file.txt\" 'x'")
                                         << QStringLiteral("TAVIK.EXE \"my file.txt\" 'x'")
                                         << QStringList{program, QStringLiteral("\"my"), QStringLiteral("file.txt\""),
                                                        QStringLiteral("'x'")};
    // A backslash does not escape the blank after it, and a doubled one stays doubled.
    QTest::addRow("backslashes pass through") << QStringLiteral("a\\ b\\\\c") << QStringLiteral("TAVIK.EXE a\\ b\\\\c")
                                              << QStringList{program, QStringLiteral("a\\"), QStringLiteral("b\\\\c")};
    // Only blanks divide the words, so "x;rm" stays whole and nothing is expanded or substituted.
    QTest::addRow("shell metacharacters are words")
        << QStringLiteral("x;rm -rf ~ $(id) `id` |&>*?") << QStringLiteral("TAVIK.EXE x;rm -rf ~ $(id) `id` |&>*?")
        << QStringList{program,
                       QStringLiteral("x;rm"),
                       QStringLiteral("-rf"),
                       QStringLiteral("~"),
                       QStringLiteral("$(id)"),
                       QStringLiteral("`id`"),
                       QStringLiteral("|&>*?")};
    QTest::addRow("non-ASCII") << QStringLiteral("Übung ñ 日本.txt") << QStringLiteral("TAVIK.EXE Übung ñ 日本.txt")
                               << QStringList{program, QStringLiteral("Übung"), QStringLiteral("ñ"),
                                              QStringLiteral("日本.txt")};
    // In UTF-8 the no-break space is the bytes C2 A0, neither of them a space or a tab, so the
    // text stays one word.
    QTest::addRow("no-break space is not a blank") << QStringLiteral("a\u00A0b") << QStringLiteral("TAVIK.EXE a\u00A0b")
                                                   << QStringList{program, QStringLiteral("a\u00A0b")};
}

void TestLaunchText::commandLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, line);
    QFETCH(QStringList, words);

    // The split is given the built line, not the typed text, which is why the program name leads
    // every expected list. A failed comparison of the line returns before the split is checked.
    const std::string built = encoderCommandLine(typed.toStdString());
    QCOMPARE(QString::fromStdString(built), line);
    QCOMPARE(toStringList(splitCommandLine(built)), words);
}

void TestLaunchText::errorReport_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    // The number in decimal with its sign, the description as given.
    QTest::addColumn<QString>("shownNumber");

    QTest::addRow("positive") << 2 << QStringLiteral("No such file or directory") << QStringLiteral("2");
    QTest::addRow("zero") << 0 << QString() << QStringLiteral("0");
    QTest::addRow("negative") << -53 << QStringLiteral("x") << QStringLiteral("-53");
    // The largest 32-bit int, expected as bare digits: a number formatted with German digit
    // grouping would fail here.
    QTest::addRow("large") << 2147483647 << QStringLiteral("y") << QStringLiteral("2147483647");
}

void TestLaunchText::errorReport()
{
    QFETCH(int, number);
    QFETCH(QString, description);
    QFETCH(QString, shownNumber);
    // The expected text starts from the caption of the "Text" part of "ERROR" in the expected
    // layouts. The number goes in before the description, so a "%1" inside a description would not
    // be replaced.
    QString expected = QString::fromStdString(zelvane::test::expectedPart("ERROR", "Text").caption);
    expected.replace(QStringLiteral("%1"), shownNumber).replace(QStringLiteral("%2"), description);
    QCOMPARE(QString::fromStdString(errorReportText({number, description.toStdString()})), expected);
}

// The expected wordings are those of glibc's untranslated messages.
void TestLaunchText::descriptionsStayEnglish_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");

    QTest::addRow("ENOENT") << ENOENT << QStringLiteral("No such file or directory");
    QTest::addRow("EACCES") << EACCES << QStringLiteral("Permission denied");
    QTest::addRow("ENOEXEC") << ENOEXEC << QStringLiteral("Exec format error");
    QTest::addRow("E2BIG") << E2BIG << QStringLiteral("Argument list too long");
    QTest::addRow("ENOMEM") << ENOMEM << QStringLiteral("Cannot allocate memory");
    QTest::addRow("EAGAIN") << EAGAIN << QStringLiteral("Resource temporarily unavailable");
    QTest::addRow("EINVAL") << EINVAL << QStringLiteral("Invalid argument");
    // A number with no message of its own still gets a description, with the number in it.
    QTest::addRow("unknown") << 9999 << QStringLiteral("Unknown error 9999");
}

void TestLaunchText::descriptionsStayEnglish()
{
    QFETCH(int, number);
    QFETCH(QString, description);

    // QCoreApplication has applied the German locale from the environment, so
    // strerror itself now speaks German: the check below is not vacuous.
    QVERIFY2(QString::fromLocal8Bit(std::strerror(ENOENT)) != QStringLiteral("No such file or directory"),
             "the test locale is not active: LOCPATH and LC_ALL must name a German locale");
    QCOMPARE(QString::fromStdString(systemErrorDescription(number)), description);
}

// Runs on a QCoreApplication, so no display is needed. It is constructed before the slots run,
// which the locale check in descriptionsStayEnglish relies on.
QTEST_GUILESS_MAIN(TestLaunchText)
#include "tst_launch_text.moc"
