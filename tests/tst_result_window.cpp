// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The encoder's window: the result of a finished encoding, the failure of
// one, the progress bar on a large file, and Close.

#include "result_window.h"
#include "test_support.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

class TestResultWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheResult();
    void showsAFailure();
    void progressOnALargeFile();
};

using zelvane::test::writeFile;

namespace {

template<class T> T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

void TestResultWindow::showsTheResult()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("notes.txt"));
    writeFile(input, "SOS #\n");
    tavik::ResultWindow window(input.toStdString());
    QCOMPARE(window.windowTitle(), QStringLiteral("TAVIK.EXE - notes.txt"));
    window.start();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(part<QLabel>(&window, "heading")->text(), QStringLiteral("Encoded notes.txt"));
    QVERIFY(window.succeeded());
    const QString summary = part<QLabel>(&window, "summary")->text();
    QVERIFY2(summary.contains(QFileInfo(input + QStringLiteral(".morse")).canonicalFilePath()), qPrintable(summary));
    QVERIFY(summary.contains(QStringLiteral("Without a code: '#' x1")));
    QVERIFY(summary.contains(QStringLiteral("line 1 column 5")));
    auto *morse = part<QPlainTextEdit>(&window, "morse");
    QVERIFY(morse->isVisible());
    QCOMPARE(morse->toPlainText(), QStringLiteral("... --- ...\n"));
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
    QTRY_COMPARE(part<QLabel>(&window, "heading")->text(), QStringLiteral("Could not encode missing.txt"));
    QVERIFY(!window.succeeded());
    QCOMPARE(part<QLabel>(&window, "summary")->text(),
             QStringLiteral("cannot read \"%1\": No such file or directory").arg(input));
    QVERIFY(!part<QPlainTextEdit>(&window, "morse")->isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestResultWindow::progressOnALargeFile()
{
    // Big enough that the work outlasts the first looks at the progress.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("large.txt"));
    writeFile(input, QByteArray("the quick brown fox jumps over the lazy dog\n").repeated(3 << 20));
    tavik::ResultWindow window(input.toStdString());
    window.start();
    auto *bar = part<QProgressBar>(&window, "progress");
    bool seen = false;
    QDeadlineTimer deadline(60000);
    while (!window.succeeded() && !deadline.hasExpired()) {
        seen = seen || bar->isVisible();
        QTest::qWait(5);
    }
    QVERIFY(window.succeeded());
    QVERIFY2(seen, "no progress bar while a 132 MB file was encoded");
    QVERIFY(!bar->isVisible());
}

QTEST_MAIN(TestResultWindow)
#include "tst_result_window.moc"
