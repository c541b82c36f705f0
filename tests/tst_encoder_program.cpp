// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// TAVIK.EXE as a program, without a display: its command line, its output
// file, and each failure, which must leave no partial output and the input
// untouched.

#include "test_support.h"

#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

using zelvane::test::writeFile;

namespace {

struct Run
{
    int exitCode = -1;
    QString out, err;
};

bool isRoot()
{
    return geteuid() == 0;
}

// Runs the encoder in `folder`; as an ordinary user when `unprivileged`, since
// root may read and write anything.
Run runEncoder(const QString &folder, const QStringList &arguments, bool unprivileged = false)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    if (unprivileged && isRoot()) {
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral(TAVIK_EXE)}
                          + arguments);
    } else {
        process.start(QStringLiteral(TAVIK_EXE), arguments);
    }
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList words(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *word : list)
        result << QString::fromUtf8(word);
    return result;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestEncoderProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void commandLine_data();
    void commandLine();
    void replacesAnOlderOutput();
    void failures_data();
    void failures();
    void noRoomLeavesNothing();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestEncoderProgram::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Open to the ordinary user that some cases run as.
    QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}

void TestEncoderProgram::commandLine_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::addRow("plain name") << "sos.txt" << words({"sos.txt"}) << 0 << "Wrote ";
    QTest::addRow("name with blanks") << "my file.txt" << words({"my", "file.txt"}) << 0 << "Wrote ";
    QTest::addRow("name starting with -") << "-n.txt" << words({"-n.txt"}) << 0 << "Wrote ";
    QTest::addRow("--help is a name") << "" << words({"--help"}) << 1
                                      << "TAVIK.EXE: cannot read \"--help\": No such file or directory";
    QTest::addRow("no argument") << "" << QStringList() << 2 << "usage: TAVIK.EXE FILE";
}

void TestEncoderProgram::commandLine()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    if (!fileName.isEmpty())
        writeFile(dir_->filePath(fileName), "SOS sos\n");
    const Run run = runEncoder(dir_->path(), arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((exitCode == 0 ? run.out : run.err).contains(message), qPrintable(run.out + run.err));
    if (exitCode == 0) {
        QCOMPARE(readFile(dir_->filePath(fileName + QStringLiteral(".morse"))), QByteArray("... --- ... / ... --- ...\n"));
        QVERIFY(run.out.contains(QFileInfo(dir_->filePath(fileName + QStringLiteral(".morse"))).absoluteFilePath()));
        QVERIFY(run.out.contains(QStringLiteral("1 line, 8 characters: 6 encoded, none without a Morse code.")));
        QCOMPARE(entries(dir_->path()), (QStringList{fileName, fileName + QStringLiteral(".morse")}));
    } else {
        QCOMPARE(entries(dir_->path()), QStringList{});
    }
}

void TestEncoderProgram::replacesAnOlderOutput()
{
    writeFile(dir_->filePath(QStringLiteral("a.txt")), "E # T\n");
    writeFile(dir_->filePath(QStringLiteral("a.txt.morse")), "old");
    const Run run = runEncoder(dir_->path(), {QStringLiteral("a.txt")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(dir_->filePath(QStringLiteral("a.txt.morse"))), QByteArray(". / -\n"));
    QVERIFY(run.out.contains(QStringLiteral("Without a code: '#' x1")));
    QVERIFY(run.out.contains(QStringLiteral("At: line 1 column 3 ('#')")));
    // A new file's usual mode, not mkstemp's private one.
    const QFileInfo info(dir_->filePath(QStringLiteral("a.txt.morse")));
    QVERIFY(info.permissions() & QFileDevice::ReadOther);
}

void TestEncoderProgram::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::addRow("no such file") << "missing" << "TAVIK.EXE: cannot read \"%1/none.txt\": No such file or directory";
    QTest::addRow("a folder") << "folder" << "TAVIK.EXE: \"%1/sub\" is a folder, not a text file";
    QTest::addRow("unreadable") << "unreadable" << "TAVIK.EXE: cannot read \"%1/a.txt\": Permission denied";
    QTest::addRow("output folder not writable")
        << "read-only-folder" << "TAVIK.EXE: cannot write \"%1/ro/a.txt.morse\": Permission denied";
    QTest::addRow("output name is a folder")
        << "output-is-folder" << "TAVIK.EXE: cannot write \"%1/a.txt.morse\": Is a directory";
}

void TestEncoderProgram::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    const QString root = dir_->path();
    QString target;
    bool unprivileged = false;
    const QByteArray content = "SOS\n";
    if (kind == QLatin1String("missing")) {
        target = root + QStringLiteral("/none.txt");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(root).mkdir(QStringLiteral("sub")));
        target = root + QStringLiteral("/sub");
    } else if (kind == QLatin1String("unreadable")) {
        target = root + QStringLiteral("/a.txt");
        writeFile(target, content);
        QVERIFY(QFile::setPermissions(target, QFileDevice::WriteOwner));
        unprivileged = true;
    } else if (kind == QLatin1String("read-only-folder")) {
        QVERIFY(QDir(root).mkdir(QStringLiteral("ro")));
        target = root + QStringLiteral("/ro/a.txt");
        writeFile(target, content);
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(root + QStringLiteral("/ro"),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther));
        unprivileged = true;
    } else if (kind == QLatin1String("output-is-folder")) {
        target = root + QStringLiteral("/a.txt");
        writeFile(target, content);
        QVERIFY(QDir(root).mkdir(QStringLiteral("a.txt.morse")));
    }
    const QStringList before = entries(root);
    const QDateTime modified = QFileInfo(target).lastModified();

    const Run run = runEncoder(root, {target}, unprivileged);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.trimmed(), message.arg(root));
    QVERIFY(run.out.isEmpty());
    // Nothing added, nothing left half-written, the input untouched.
    QCOMPARE(entries(root), before);
    if (kind == QLatin1String("read-only-folder"))
        QCOMPARE(entries(root + QStringLiteral("/ro")), QStringList{QStringLiteral("a.txt")});
    if (QFileInfo(target).isFile()) {
        QCOMPARE(QFileInfo(target).lastModified(), modified);
        if (kind != QLatin1String("unreadable"))
            QCOMPARE(readFile(target), content);
    }
}

void TestEncoderProgram::noRoomLeavesNothing()
{
    if (!isRoot())
        QSKIP("mounting a small file system needs root");
    const QString mountPoint = dir_->filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mountPoint));
    if (mount("tmpfs", mountPoint.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("this machine does not allow mounting a tmpfs");
    auto unmount = qScopeGuard([&] { umount(mountPoint.toLocal8Bit().constData()); });

    // 100 KB of text grows about fourfold: more than the room there is.
    const QString input = mountPoint + QStringLiteral("/big.txt");
    const QByteArray text = QByteArray("the quick brown fox\n").repeated(5000);
    writeFile(input, text);
    writeFile(input + QStringLiteral(".morse"), "older output");
    const Run run = runEncoder(mountPoint, {input});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.trimmed(),
             QStringLiteral("TAVIK.EXE: cannot write \"%1.morse\": No space left on device").arg(input));
    QCOMPARE(entries(mountPoint), (QStringList{QStringLiteral("big.txt"), QStringLiteral("big.txt.morse")}));
    QCOMPARE(readFile(input + QStringLiteral(".morse")), QByteArray("older output"));
    QCOMPARE(readFile(input), text);
}

QTEST_GUILESS_MAIN(TestEncoderProgram)
#include "tst_encoder_program.moc"
