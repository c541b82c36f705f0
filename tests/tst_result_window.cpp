// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The encoder's window: the result of a finished encoding, the failure of
// one, the progress bar on a large file, Close, and what a hostile input does
// to the window: long names, many characters without a code, a read that
// never ends.

#include "expected_layouts.h"
#include "result_window.h"
#include "test_support.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cstdint>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestResultWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheResult();
    void showsAFailure();
    void progressOnALargeFile();
    void amountReadWithoutAKnownSize_data();
    void amountReadWithoutAKnownSize();
    void showsBeforeASlowResult();
    void closedAsTheWorkEnds_data();
    void closedAsTheWorkEnds();
    void hostile_data();
    void hostile();
};

using zelvane::test::writeFile;

namespace {

// Searches at any depth for a child with both this object name and type T, and gives null if there
// is none.
template<class T>
T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

// The text without its formatting, so that the comparisons do not depend on how the summary is
// styled.
QString summaryText(QWidget *window)
{
    return part<QTextEdit>(window, "summary")->toPlainText();
}

// The heading the expected layouts give for a state of the work ("encoded",
// "failed", ...) and a file's shown name.
QString expectedHeading(const char *state, const QString &shownName = {})
{
    return QString::fromStdString(zelvane::test::expectedHeading(state, shownName.toStdString()));
}

// The encoder's title with a file's shown name.
QString expectedTitle(const QString &shownName)
{
    return QString::fromStdString(zelvane::test::expectedPart("ResultWindow").caption) + QStringLiteral(" - ")
        + shownName;
}

// Each value picks both the input that hostile() builds and the outcome it expects, so a new one
// needs a case in both switches and a row in the table.
enum class Hostile {
    LongName,          // a name of 237 letters
    LongFolder,        // a long folder path
    ManyUnknown,       // thousands of distinct characters without a code
    NoName,            // started with no file name
    CloseWhileBlocked, // closed while the read waits on a pipe nobody writes
    EscapesInName,     // terminal escapes and a reordering mark in the name
};

// The encoder's reads after its first piece wait while readsHeld is true.
std::atomic<bool> readsHeld{false};

void holdAfterTheFirstPiece(std::uint64_t bytesRead)
{
    if (bytesRead > 0)
        readsHeld.wait(true);
}

void releaseReads()
{
    readsHeld = false;
    readsHeld.notify_all();
}

// The read at the input's end (of lastReadAt bytes read) waits while readsHeld
// is true, and says so in lastReadReached.
std::atomic<std::uint64_t> lastReadAt{0};
std::atomic<bool> lastReadReached{false};

void holdTheLastRead(std::uint64_t bytesRead)
{
    if (bytesRead != lastReadAt)
        return;
    lastReadReached = true;
    lastReadReached.notify_all();
    readsHeld.wait(true);
}

} // namespace

void TestResultWindow::showsTheResult()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("notes.txt"));
    writeFile(input, "SOS #\n");
    tavik::ResultWindow window(input.toStdString());
    QCOMPARE(window.windowTitle(), expectedTitle(QStringLiteral("notes.txt")));
    window.start();
    ZELVANE_TRY_VERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString heading = expectedHeading("encoded", QStringLiteral("notes.txt"));
    ZELVANE_TRY_COMPARE(part<QLabel>(&window, "heading")->text(), heading);
    QVERIFY(window.succeeded());
    const QString summary = summaryText(&window);
    QCOMPARE(window.accessibleDescription(), heading + QLatin1Char('\n') + summary);
    QVERIFY2(summary.contains(QFileInfo(input + QStringLiteral(".morse")).canonicalFilePath()), qPrintable(summary));
    QVERIFY(summary.contains(QStringLiteral("Without a code: '#' x1 (at line 1 column 5)")));
    auto *morse = part<QPlainTextEdit>(&window, "morse");
    QVERIFY(morse->isVisible());
    QCOMPARE(morse->toPlainText(), QStringLiteral("... --- ...\n"));
    // Each part by what a screen reader says of it: a button by its
    // caption, the parts whose text changes by their accessible names.
    for (const zelvane::test::ExpectedPart &expected : zelvane::test::expectedControls("ResultWindow")) {
        const auto *widget = part<QWidget>(&window, expected.name.c_str());
        QVERIFY2(widget, expected.name.c_str());
        const QString said = QString::fromStdString(expected.caption);
        if (const auto *button = qobject_cast<const QPushButton *>(widget))
            QCOMPARE(button->text(), said);
        else if (!said.isEmpty())
            QCOMPARE(widget->accessibleName(), said);
    }
    auto *close = part<QPushButton>(&window, "close");
    QVERIFY(close->isDefault());
    QCOMPARE(QApplication::focusWidget(), close);
    QTest::keyClick(close, Qt::Key_Return);
    QVERIFY(!window.isVisible());
}

void TestResultWindow::showsAFailure()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("missing.txt"));
    tavik::ResultWindow window(input.toStdString());
    window.start();
    const QString heading = expectedHeading("failed", QStringLiteral("missing.txt"));
    ZELVANE_TRY_COMPARE(part<QLabel>(&window, "heading")->text(), heading);
    QVERIFY(!window.succeeded());
    QCOMPARE(summaryText(&window), QStringLiteral("cannot read \"%1\": No such file or directory").arg(input));
    QCOMPARE(window.accessibleDescription(), heading + QLatin1Char('\n') + summaryText(&window));
    QVERIFY(!part<QPlainTextEdit>(&window, "morse")->isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestResultWindow::progressOnALargeFile()
{
    // A file above the size that shows a bar, held after its first piece
    // until the bar has been seen: the work outlasts the looks at it on any
    // machine. All blanks, so that it writes next to nothing.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("large.txt"));
    const QByteArray text = QByteArray(16 << 20, ' ') + "E\n";
    writeFile(input, text);
    readsHeld = true;
    tavik::setBeforeReadHook(holdAfterTheFirstPiece);
    tavik::ResultWindow window(input.toStdString());
    // Before the window goes: its work ends only once let go.
    const auto letGo = qScopeGuard([] {
        releaseReads();
        tavik::setBeforeReadHook(nullptr);
    });
    window.start();
    auto *bar = part<QProgressBar>(&window, "progress");
    const int share = int(std::uint64_t(tavik::defaultPieceSize) * 1000 / std::uint64_t(text.size()));
    zelvane::test::waitFor([&] { return bar->isVisible() && bar->value() == share; }, 30000);
    QVERIFY2(bar->isVisible() && bar->value() == share,
             qPrintable(QStringLiteral("expected a bar at %1 of 1000 with the first piece read; the bar is %2 at %3")
                            .arg(share)
                            .arg(bar->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
                            .arg(bar->value())));
    QVERIFY2(window.isVisible(), "the window waited for the result of a large file");
    QVERIFY(!window.succeeded());
    releaseReads();
    ZELVANE_TRY_VERIFY_WITH_TIMEOUT(window.succeeded(), 60000);
    QVERIFY(!bar->isVisible());
}

void TestResultWindow::amountReadWithoutAKnownSize_data()
{
    QTest::addColumn<bool>("endless");
    QTest::addRow("a pipe") << false;
    QTest::addRow("a pipe that never ends") << true;
}

void TestResultWindow::amountReadWithoutAKnownSize()
{
    QFETCH(bool, endless);
    QTemporaryDir dir;
    const QString input = dir.filePath(endless ? QStringLiteral("zero.txt") : QStringLiteral("pipe.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    // Endless, the pipe is fed zero bytes until the work stops reading it.
    QProcess feeder;
    if (endless)
        feeder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec cat /dev/zero >\"$1\""), QStringLiteral("sh"), input});

    auto window = std::make_unique<tavik::ResultWindow>(input.toStdString());
    bool ended = false;
    window->setEndWhileWorking([&] { ended = true; });
    window->start();
    auto *summary = part<QTextEdit>(window.get(), "summary");
    auto *bar = part<QProgressBar>(window.get(), "progress");
    if (endless) {
        // The amount grows while it runs, and Close ends it.
        const auto amount = [&] {
            const QString text = summary->toPlainText();
            return text.startsWith(QStringLiteral("Read "))
                ? text.section(QLatin1Char(' '), 1, 1).remove(QLatin1Char(',')).toULongLong()
                : 0;
        };
        ZELVANE_TRY_VERIFY_WITH_TIMEOUT(amount() > 0, 30000);
        const qulonglong first = amount();
        ZELVANE_TRY_VERIFY_WITH_TIMEOUT(amount() > first, 30000);
        QVERIFY(bar->isVisible());
        // Busy: a bar of no known end, not an empty one that looks stalled.
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 0);
        // Ended at once where a read waited, or else the work stopped at
        // the cancel before its next read.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY2(ended || (window->workFinished() && !window->succeeded()),
                 "Close neither ended the program nor stopped the work");
        window.reset(); // cancels the work and waits for it
        QVERIFY(feeder.waitForFinished(30000));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("zero.txt")});
        return;
    }
    const int writer = ::open(QFile::encodeName(input).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(writer >= 0);
    auto closeWriter = qScopeGuard([&] { ::close(writer); });
    const QByteArray text = QByteArray("sos ").repeated(1250);
    QCOMPARE(::write(writer, text.constData(), std::size_t(text.size())), ssize_t(text.size()));
    ZELVANE_TRY_COMPARE_WITH_TIMEOUT(summary->toPlainText(), QStringLiteral("Read 5,000 bytes (5.0 kB) so far"), 30000);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(::write(writer, "sos\n", 4), ssize_t(4));
    ZELVANE_TRY_COMPARE_WITH_TIMEOUT(summary->toPlainText(), QStringLiteral("Read 5,004 bytes (5.0 kB) so far"), 30000);
    closeWriter.dismiss();
    ::close(writer);
    ZELVANE_TRY_VERIFY_WITH_TIMEOUT(window->succeeded(), 30000);
    QVERIFY(!bar->isVisible());
    QVERIFY2(summaryText(window.get()).startsWith(QStringLiteral("Wrote ")), qPrintable(summaryText(window.get())));
    QVERIFY(!ended);
}

void TestResultWindow::showsBeforeASlowResult()
{
    // A pipe: the work waits until it is written.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("notes.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    bool written = false;
    const auto writePipe = [&] {
        written = true;
        const int writer = ::open(QFile::encodeName(input).constData(), O_WRONLY | O_CLOEXEC);
        return writer >= 0 && ::write(writer, "SOS\n", 4) == 4 && ::close(writer) == 0;
    };
    tavik::ResultWindow window(input.toStdString());
    // A check that fails before the write still lets the work end, and the
    // test with it.
    window.setEndWhileWorking([] {});
    const auto release = qScopeGuard([&] {
        if (!written)
            writePipe();
    });
    window.start();
    // Due within a fifth of a second of the start: a slow result is not
    // waited for longer than a user notices.
    auto *appear = window.findChild<QTimer *>(QStringLiteral("appear"));
    QVERIFY(appear && appear->isActive());
    QVERIFY2(appear->interval() <= 200, qPrintable(QString::number(appear->interval())));
    ZELVANE_TRY_VERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.accessibleDescription(), expectedHeading("encoding", QStringLiteral("notes.txt")));
    auto *close = part<QPushButton>(&window, "close");
    QCOMPARE(QApplication::focusWidget(), close);

    QVERIFY(writePipe());
    ZELVANE_TRY_VERIFY(window.succeeded());
    QCOMPARE(window.accessibleDescription(),
             expectedHeading("encoded", QStringLiteral("notes.txt")) + QLatin1Char('\n') + summaryText(&window));
    QCOMPARE(QApplication::focusWidget(), close);
    QTest::keyClick(close, Qt::Key_Return);
    QVERIFY(!window.isVisible());
}

void TestResultWindow::closedAsTheWorkEnds_data()
{
    QTest::addColumn<bool>("inTheLastRead");
    // The result is there, but the window has not had it from the event loop.
    QTest::addRow("after the work, before its result is shown") << false;
    QTest::addRow("while the read at the input's end waits") << true;
}

// Close pressed as the work ends: the program's status is the work's. Where
// the work had done, the output is there and the window reports it made; where
// the window ends the program while a read waits, no output is put in place
// after it (that would be an output made under a failure's status).
void TestResultWindow::closedAsTheWorkEnds()
{
    QFETCH(bool, inTheLastRead);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("notes.txt"));
    const QByteArray content = "SOS\n";
    writeFile(input, content);
    const QString output = input + QStringLiteral(".morse");
    if (inTheLastRead) {
        lastReadAt = std::uint64_t(content.size());
        lastReadReached = false;
        readsHeld = true;
        tavik::setBeforeReadHook(holdTheLastRead);
    }
    const auto letGo = qScopeGuard([] {
        releaseReads();
        tavik::setBeforeReadHook(nullptr);
    });
    tavik::ResultWindow window(input.toStdString());
    bool ended = false;
    window.setEndWhileWorking([&] { ended = true; });
    window.start();
    // No event is handled meanwhile: the result's own comes after Close.
    if (inTheLastRead)
        lastReadReached.wait(false);
    else
        while (!window.workFinished())
            std::this_thread::yield();
    window.reject();
    if (!inTheLastRead) {
        QVERIFY2(!ended, "the window ended the program after the work had ended");
        QVERIFY2(window.succeeded(), "closed once the output was made, the window reports a failure");
        QVERIFY(QFileInfo::exists(output));
        return;
    }
    QVERIFY2(ended, "closed while a read waits, the window did not end the program");
    releaseReads();
    while (!window.workFinished())
        std::this_thread::yield();
    QVERIFY(!window.succeeded());
    QVERIFY2(!QFileInfo::exists(output), "the output was put in place after the window ended the program");
}

void TestResultWindow::hostile_data()
{
    QTest::addColumn<Hostile>("hostile");
    QTest::addRow("name of 237 letters") << Hostile::LongName;
    QTest::addRow("long folder path") << Hostile::LongFolder;
    QTest::addRow("3,000 distinct characters without a code") << Hostile::ManyUnknown;
    QTest::addRow("no file name") << Hostile::NoName;
    QTest::addRow("closed while the read waits") << Hostile::CloseWhileBlocked;
    QTest::addRow("escapes and a reordering mark in the name") << Hostile::EscapesInName;
}

void TestResultWindow::hostile()
{
    QFETCH(Hostile, hostile);
    QTemporaryDir dir;
    QString input = dir.filePath(QStringLiteral("notes.txt"));
    QByteArray content = "SOS\n";
    switch (hostile) {
    case Hostile::LongName:
        input = dir.filePath(QString(237, QLatin1Char('n')));
        break;
    case Hostile::LongFolder: {
        QString folder = dir.path();
        for (int i = 0; i < 6; ++i)
            folder += QLatin1Char('/') + QString(40, QLatin1Char('f'));
        QVERIFY(QDir().mkpath(folder));
        input = folder + QStringLiteral("/notes.txt");
        break;
    }
    case Hostile::ManyUnknown:
        content.clear();
        for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c)
            content += QString::fromUcs4(&c, 1).toUtf8();
        break;
    case Hostile::NoName:
        input.clear();
        break;
    case Hostile::CloseWhileBlocked:
        QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        break;
    case Hostile::EscapesInName:
        input = dir.filePath(QStringLiteral("\x1b]0;owned\a\u202etxt.exe"));
        break;
    }
    if (!input.isEmpty() && hostile != Hostile::CloseWhileBlocked)
        writeFile(input, content);

    tavik::ResultWindow window(input.toStdString());
    bool ended = false;
    window.setEndWhileWorking([&] { ended = true; });
    window.start();
    ZELVANE_TRY_VERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *heading = part<QLabel>(&window, "heading");

    if (hostile == Hostile::CloseWhileBlocked) {
        // The encoding waits in open() for a writer that never comes: Close
        // must end the program all the same.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(ended);
        // Lets the waiting read go, so that this test can end.
        const int writer = ::open(QFile::encodeName(input).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(writer >= 0);
        ::close(writer);
        return;
    }

    ZELVANE_TRY_VERIFY(
        !heading->text().startsWith(QString::fromStdString(zelvane::test::expectedHeadingStart("encoding"))));
    QVERIFY(!ended);
    const QString summary = summaryText(&window);
    switch (hostile) {
    case Hostile::LongName:
    case Hostile::LongFolder: {
        QVERIFY(window.succeeded());
        // Elided in the heading, whole in its tooltip and in the summary.
        QCOMPARE(heading->toolTip(), input);
        QVERIFY2(heading->text().contains(QChar(0x2026)) || hostile == Hostile::LongFolder,
                 qPrintable(heading->text()));
        QVERIFY(summary.contains(QFileInfo(input + QStringLiteral(".morse")).canonicalFilePath()));
        break;
    }
    case Hostile::ManyUnknown:
        QVERIFY(window.succeeded());
        QVERIFY2(summary.contains(QStringLiteral(", and 2990 more of other characters")), qPrintable(summary));
        break;
    case Hostile::NoName:
        QVERIFY(!window.succeeded());
        QCOMPARE(heading->text(), expectedHeading("noname"));
        QVERIFY(summary.startsWith(QStringLiteral("usage: TAVIK.EXE FILE")));
        break;
    case Hostile::EscapesInName: {
        QVERIFY(window.succeeded());
        const QString shown = QStringLiteral("\\e]0;owned\\a<U+202E>txt.exe");
        QCOMPARE(window.windowTitle(), expectedTitle(shown));
        QCOMPARE(heading->text(), expectedHeading("encoded", shown));
        QCOMPARE(heading->toolTip(), dir.path() + QLatin1Char('/') + shown);
        QVERIFY2(summary.contains(QFileInfo(dir.path()).canonicalFilePath() + QLatin1Char('/') + shown
                                  + QStringLiteral(".morse")),
                 qPrintable(summary));
        for (const QString &text : {window.windowTitle(), heading->text(), heading->toolTip(), summary}) {
            for (const QChar c : text)
                QVERIFY2(c == QLatin1Char('\n')
                             || (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format),
                         qPrintable(text));
        }
        break;
    }
    case Hostile::CloseWhileBlocked:
        break;
    }
    // The window and every line of its summary stay on the screen.
    const QRect available = window.screen()->availableGeometry();
    QVERIFY2(
        available.contains(window.frameGeometry()),
        qPrintable(QStringLiteral("%1x%2").arg(window.frameGeometry().width()).arg(window.frameGeometry().height())));
    auto *summaryBox = part<QTextEdit>(&window, "summary");
    QVERIFY(summaryBox->document()->size().width() <= summaryBox->viewport()->width() + 1);
}

QTEST_MAIN(TestResultWindow)
#include "tst_result_window.moc"
