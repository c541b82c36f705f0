// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// TAVIK.EXE as a program, without a display: its command line, its output
// file, each failure, which must leave no partial output and the input
// untouched, and hostile starts: long names, limits, signals, closed
// descriptors, an unreachable display, characters that garble a report.

#include "test_support.h"

#include <QtTest>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using zelvane::test::writeFile;

namespace {

// Runs the encoder named by TAVIK_EXE as a separate process and judges it from outside, by its
// exit code, its two output streams and what it leaves in the folder. A StartSetup goes through
// prepare(), which sets the environment and the child's starting state; the process is then
// started, and finish() collects a Run. runEncoder() joins these steps, while tests that use
// another program or user, or act on the encoder while it works, call prepare() and finish()
// themselves. init() gives each test function and data row a new folder, which lets the tests
// compare entries() with an exact list and notice a leftover temporary file. Cases that need root
// or a special file system skip themselves where these are not to be had.
struct Run
{
    int exitCode = -1; // -1 when it was ended by a signal
    QString out, err;
};

// What is done to the encoder's process before its start.
struct StartSetup
{
    int ignoredSignal = 0;      // ignored at start, as nohup does
    bool closeStandard = false; // 0, 1 and 2 closed
    rlim_t fileSizeLimit = 0;   // RLIMIT_FSIZE, when not 0
    bool unreachableDisplay = false;
    int umask = -1;      // set when not -1
    QString locale;      // LC_ALL, when not empty
    bool noProc = false; // /proc unmounted in a mount namespace of its own (root only)
};

void prepare(QProcess &process, const QString &folder, const StartSetup &setup)
{
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (setup.unreachableDisplay) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":64999"));
    }
    if (!setup.locale.isEmpty())
        env.insert(QStringLiteral("LC_ALL"), setup.locale);
    process.setProcessEnvironment(env);
    process.setChildProcessModifier([setup] {
        if (setup.ignoredSignal != 0)
            ::signal(setup.ignoredSignal, SIG_IGN);
        if (setup.fileSizeLimit != 0) {
            const rlimit limit = {setup.fileSizeLimit, setup.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (setup.umask >= 0)
            ::umask(static_cast<mode_t>(setup.umask));
        if (setup.noProc
            && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::umount2("/proc", MNT_DETACH) != 0)) {
            ::_exit(125);
        }
        if (setup.closeStandard) {
            for (int fd = 0; fd <= 2; ++fd)
                ::close(fd);
        }
    });
}

// Waits for the end and collects the result. A process that did not start, or has not ended after
// 60 seconds, gives the default Run: exit code -1 and no text.
Run finish(QProcess &process)
{
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    // exitCode() has a meaning only after a normal exit, so an end by signal is turned into -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool isRoot()
{
    return geteuid() == 0;
}

// Whether a child can have a mount namespace of its own with /proc unmounted
// there: root, and not in a chroot, whose root is no mount point to make
// private.
bool procCanBeUnmounted()
{
    if (!isRoot())
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        const bool done = ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 && ::umount2("/proc", MNT_DETACH) == 0;
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the encoder in `folder`; as an ordinary user when `unprivileged`, since
// root may read and write anything.
Run runEncoder(const QString &folder, const QStringList &arguments, bool unprivileged = false,
               const StartSetup &setup = {})
{
    QProcess process;
    prepare(process, folder, setup);
    // Without root the test's user is an ordinary one already, so the encoder is started directly.
    if (unprivileged && isRoot()) {
        // setpriv replaces itself with the program after "--", so the exit code, signals and
        // output seen here are the encoder's own. Clearing the groups matters as much as the ids:
        // root's supplementary groups could still open files.
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral(TAVIK_EXE)}
                          + arguments);
    } else {
        process.start(QStringLiteral(TAVIK_EXE), arguments);
    }
    return finish(process);
}

// A file that cannot be opened reads as empty, so a missing output shows up as a mismatch with the
// expected text.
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

// Everything in the folder, sorted by name so that it can be compared with a literal list. Hidden
// brings in dot files; System brings in pipes, device nodes and broken links, which Qt leaves out
// otherwise.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Opens a FIFO for writing once a reader has opened it; -1 after the deadline.
int openFifoWriter(const QString &path)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        // With O_NONBLOCK, opening a FIFO for writing fails at once while it has no reader,
        // instead of blocking. That makes the deadline possible and shows when the encoder has
        // opened its input.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // Clears O_NONBLOCK again, so that later writes wait for room instead of failing or
        // writing a part.
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, 0);
            return fd;
        }
        QThread::msleep(5);
    }
    return -1;
}

// Whether the process has its temporary output open in `folder`: a file
// there other than `input`, with a name or none yet (O_TMPFILE).
bool writingTemporary(qint64 pid, const QString &folder, const QString &input)
{
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
    const QByteArray inputPath = QFile::encodeName(QFileInfo(input).canonicalFilePath());
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList names = QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(names.begin(), names.end(), [&](const QString &fd) {
        char target[PATH_MAX];
        const ssize_t size = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), target,
                                        sizeof target);
        const QByteArray link(target, size > 0 ? size : 0);
        return link.startsWith(prefix) && link != inputPath;
    });
}

enum class Failure {
    Missing,
    Folder,
    CharacterDevice,
    BlockDevice,
    Unreadable,
    ReadOnlyFolder,
    OutputIsFolder,
    LongInputName // a legal name whose output's name, 6 bytes longer, is not
};

enum class Hostile {
    LongBaseName,       // a base name of 245 bytes
    LongestBaseName,    // a base name of 249 bytes: its output's name is as long as a name can be
    NearPathMax,        // a path 10 bytes short of the system's limit
    FileSizeLimit,      // the output would pass RLIMIT_FSIZE
    SignalMidWrite,     // a signal that ends the process, while the output is written
    SignalNoProc,       // the same without /proc: the temporary is a hidden file
    IgnoredSignal,      // a signal ignored at start, sent while the output is written
    ClosedStandard,     // started with 0, 1 and 2 closed
    UnreachableDisplay, // DISPLAY names no server, the report goes to a pipe
    FormatCharacters,   // bidirectional and zero-width characters in the text
    ByteOrderMark,      // a UTF-8 byte order mark at the start
    EscapesInName,      // terminal escapes in the file's name
    NameInLocale,       // a name in UTF-8, reported under the locale of the row's name
};

} // namespace

class TestEncoderProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void commandLine_data();
    void commandLine();
    void replacesAnOlderOutput();
    void withoutItsWindowModule();
    void failures_data();
    void failures();
    void noRoomLeavesNothing();
    void lostReport_data();
    void lostReport();
    void noThreadToBeHad_data();
    void noThreadToBeHad();
    void outputTakesTheInputsGroup_data();
    void outputTakesTheInputsGroup();
    void hostile_data();
    void hostile();

private:
    // Assigning a new folder in init() destroys the previous QTemporaryDir, which removes its
    // folder and contents. What a test mounts there must therefore be unmounted before the test
    // returns.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestEncoderProgram::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Open to the ordinary user that some cases run as.
    QFile::setPermissions(dir_->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                              | QFileDevice::ExeGroup);
}

// An empty file name means that no input is made, so the run is expected to fail.
void TestEncoderProgram::commandLine_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::addRow("plain name") << "sos.txt" << words({"sos.txt"}) << 0 << "Wrote ";
    // The shell has split the name at its blank; the encoder must join the two arguments into one
    // name.
    QTest::addRow("name with blanks") << "my file.txt" << words({"my", "file.txt"}) << 0 << "Wrote ";
    QTest::addRow("name starting with -") << "-n.txt" << words({"-n.txt"}) << 0 << "Wrote ";
    QTest::addRow("--help is a name") << "" << words({"--help"}) << 1
                                      << "TAVIK.EXE: cannot read \"--help\": No such file or directory";
    // Wrong usage has exit code 2, a file that cannot be encoded has 1.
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
    // The encoder runs in this folder, so the bare names in the rows find the file written above.
    const Run run = runEncoder(dir_->path(), arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Success is reported on standard output, failure on standard error.
    QVERIFY2((exitCode == 0 ? run.out : run.err).contains(message), qPrintable(run.out + run.err));
    if (exitCode == 0) {
        // Upper and lower case give the same code; one blank separates letters and " / " separates
        // words.
        QCOMPARE(readFile(dir_->filePath(fileName + QStringLiteral(".morse"))),
                 QByteArray("... --- ... / ... --- ...\n"));
        QVERIFY(run.out.contains(QFileInfo(dir_->filePath(fileName + QStringLiteral(".morse"))).absoluteFilePath()));
        // "SOS sos\n" has 3 + 1 + 3 letters and blank plus the line break, so 8 characters. The
        // blank and the line break count as characters, but neither as encoded nor as lacking a
        // code.
        QVERIFY(run.out.contains(QStringLiteral("1 line, 8 characters: 6 encoded, none without a Morse code.")));
        QCOMPARE(entries(dir_->path()), (QStringList{fileName, fileName + QStringLiteral(".morse")}));
    } else {
        QCOMPARE(entries(dir_->path()), QStringList{});
    }
}

void TestEncoderProgram::replacesAnOlderOutput()
{
    // '#' has no code and disappears, and the blanks on both sides of it give a single " / ".
    // Columns count from 1: E is 1, the blank 2 and '#' 3.
    writeFile(dir_->filePath(QStringLiteral("a.txt")), "E # T\n");
    writeFile(dir_->filePath(QStringLiteral("a.txt.morse")), "old");
    const Run run = runEncoder(dir_->path(), {QStringLiteral("a.txt")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(dir_->filePath(QStringLiteral("a.txt.morse"))), QByteArray(". / -\n"));
    QVERIFY2(run.out.contains(QStringLiteral("Without a code: '#' x1 (at line 1 column 3)")), qPrintable(run.out));
}

void TestEncoderProgram::withoutItsWindowModule()
{
    // A copy of the program with no window beside it, and a display named:
    // it says so, and reports on the console instead.
    const QString copy = dir_->filePath(QStringLiteral("TAVIK.EXE"));
    // QFile::copy keeps the permissions, so the copy can be executed.
    QVERIFY(QFile::copy(QStringLiteral(TAVIK_EXE), copy));
    writeFile(dir_->filePath(QStringLiteral("a.txt")), "SOS\n");
    QProcess process;
    StartSetup setup;
    setup.unreachableDisplay = true;
    prepare(process, dir_->path(), setup);
    // runEncoder() would start the program at TAVIK_EXE, so the copy is started by hand.
    process.start(copy, {QStringLiteral("a.txt")});
    const Run run = finish(process);
    QCOMPARE(run.exitCode, 0);
    // Only the start is compared, because the reason in the brackets depends on the system.
    QVERIFY2(run.err.startsWith(QStringLiteral("TAVIK.EXE: cannot load its window (")), qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("Wrote ")), qPrintable(run.out));
    QCOMPARE(readFile(dir_->filePath(QStringLiteral("a.txt.morse"))), QByteArray("... --- ...\n"));
}

void TestEncoderProgram::failures_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("nameBytes"); // the input's base name, for a long one
    QTest::addColumn<QString>("message");

    QTest::addRow("no such file") << Failure::Missing << 0
                                  << "TAVIK.EXE: cannot read \"%1/none.txt\": No such file or directory";
    QTest::addRow("a folder") << Failure::Folder << 0 << "TAVIK.EXE: \"%1/sub\" is a folder, not a text file";
    QTest::addRow("a character device") << Failure::CharacterDevice << 0
                                        << "TAVIK.EXE: \"%1/null.txt\" is a device, not a text file";
    QTest::addRow("a block device") << Failure::BlockDevice << 0
                                    << "TAVIK.EXE: \"%1/disk\" is a device, not a text file";
    QTest::addRow("unreadable") << Failure::Unreadable << 0 << "TAVIK.EXE: cannot read \"%1/a.txt\": Permission denied";
    QTest::addRow("output folder not writable")
        << Failure::ReadOnlyFolder << 0 << "TAVIK.EXE: cannot write \"%1/ro/a.txt.morse\": Permission denied";
    QTest::addRow("output name is a folder")
        << Failure::OutputIsFolder << 0 << "TAVIK.EXE: cannot write \"%1/a.txt.morse\": Is a directory";
    for (const int bytes : {251, 255}) {
        const QString name = QString(bytes - 4, QLatin1Char('n')) + QStringLiteral(".txt");
        QTest::addRow("input name of %d bytes", bytes)
            << Failure::LongInputName << bytes
            << QStringLiteral("TAVIK.EXE: cannot write \"%1/") + name + QStringLiteral(".morse\": File name too long");
    }
}

void TestEncoderProgram::failures()
{
    QFETCH(Failure, failure);
    QFETCH(int, nameBytes);
    QFETCH(QString, message);

    const QString root = dir_->path();
    QString target;
    bool unprivileged = false;
    bool nodeMadeHere = false; // a device's node of the test's own, not shared with the system
    const QByteArray content = "SOS\n";
    switch (failure) {
    case Failure::Missing:
        target = root + QStringLiteral("/none.txt");
        break;
    case Failure::Folder:
        QVERIFY(QDir(root).mkdir(QStringLiteral("sub")));
        target = root + QStringLiteral("/sub");
        break;
    case Failure::CharacterDevice:
        // /dev/null under a name of its own: read, it would give an empty text.
        // Root makes a node of it, whose opening the test can watch.
        target = root + QStringLiteral("/null.txt");
        nodeMadeHere = ::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0644, makedev(1, 3)) == 0;
        if (!nodeMadeHere)
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), target));
        break;
    case Failure::BlockDevice:
        target = root + QStringLiteral("/disk");
        if (::mknod(QFile::encodeName(target).constData(), S_IFBLK | 0644, makedev(7, 0)) != 0)
            QSKIP("making a block device's node needs root");
        nodeMadeHere = true;
        break;
    case Failure::Unreadable:
        target = root + QStringLiteral("/a.txt");
        writeFile(target, content);
        QVERIFY(QFile::setPermissions(target, QFileDevice::WriteOwner));
        unprivileged = true;
        break;
    case Failure::ReadOnlyFolder:
        QVERIFY(QDir(root).mkdir(QStringLiteral("ro")));
        target = root + QStringLiteral("/ro/a.txt");
        writeFile(target, content);
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(root + QStringLiteral("/ro"),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther));
        unprivileged = true;
        break;
    case Failure::OutputIsFolder:
        target = root + QStringLiteral("/a.txt");
        writeFile(target, content);
        QVERIFY(QDir(root).mkdir(QStringLiteral("a.txt.morse")));
        break;
    case Failure::LongInputName:
        target = root + QLatin1Char('/') + QString(nameBytes - 4, QLatin1Char('n')) + QStringLiteral(".txt");
        writeFile(target, content);
        break;
    }
    const QStringList before = entries(root);
    const QDateTime modified = QFileInfo(target).lastModified();
    // A device is refused before it is opened: opening one may act (a tape
    // rewinds). The system tells each opening of the node to a watch on it.
    const int openings = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(openings >= 0);
    auto closeOpenings = qScopeGuard([&] { ::close(openings); });
    if (nodeMadeHere)
        QVERIFY(::inotify_add_watch(openings, QFile::encodeName(target).constData(), IN_OPEN) >= 0);

    const Run run = runEncoder(root, {target}, unprivileged);
    QCOMPARE(run.exitCode, 1);
    // The reason first, which a long name would push out of sight.
    const QString separator = QStringLiteral("\": "), expected = message.arg(root);
    QCOMPARE(run.err.trimmed().section(separator, -1), expected.section(separator, -1));
    QCOMPARE(run.err.trimmed(), expected);
    QVERIFY(run.out.isEmpty());
    if (nodeMadeHere) {
        // The encoder has ended: any opening is queued by now.
        alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
        const ssize_t got = ::read(openings, event, sizeof event);
        QVERIFY2(got < 0 && errno == EAGAIN, "the encoder opened the device it refused");
    }
    // Nothing added, nothing left half-written, the input untouched.
    QCOMPARE(entries(root), before);
    if (failure == Failure::ReadOnlyFolder)
        QCOMPARE(entries(root + QStringLiteral("/ro")), QStringList{QStringLiteral("a.txt")});
    if (QFileInfo(target).isFile()) {
        QCOMPARE(QFileInfo(target).lastModified(), modified);
        if (failure != Failure::Unreadable)
            QCOMPARE(readFile(target), content);
    }
}

void TestEncoderProgram::noRoomLeavesNothing()
{
    if (!isRoot())
        QSKIP("mounting a small file system needs root");
    const QString mountPoint = dir_->filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mountPoint));
    // 256k is 262,144 bytes, shared by the input, the older output and the new one.
    if (mount("tmpfs", mountPoint.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("this machine does not allow mounting a tmpfs");
    // Made only once the mount has succeeded. It also runs when a check below returns early, so
    // that the folder can be removed afterwards.
    auto unmount = qScopeGuard([&] { umount(mountPoint.toLocal8Bit().constData()); });

    // 100 KB of text grows about fourfold: more than the room there is.
    const QString input = mountPoint + QStringLiteral("/big.txt");
    // One line of 20 bytes becomes 70 bytes of Morse text, so 100,000 bytes of input need 350,000
    // for the output and the write fails partway.
    const QByteArray text = QByteArray("the quick brown fox\n").repeated(5000);
    writeFile(input, text);
    writeFile(input + QStringLiteral(".morse"), "older output");
    const Run run = runEncoder(mountPoint, {input});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.trimmed(),
             QStringLiteral("TAVIK.EXE: cannot write \"%1.morse\": No space left on device").arg(input));
    QCOMPARE(entries(mountPoint), (QStringList{QStringLiteral("big.txt"), QStringLiteral("big.txt.morse")}));
    // The older output is still whole, so a failed run must not have touched it before the new one
    // was complete.
    QCOMPARE(readFile(input + QStringLiteral(".morse")), QByteArray("older output"));
    QCOMPARE(readFile(input), text);
}

enum class ReportTo { FullDisk, FullDiskBoth, ClosedPipe };

void TestEncoderProgram::lostReport_data()
{
    QTest::addColumn<ReportTo>("reportTo");
    QTest::addColumn<QString>("message");
    QTest::addRow("report to /dev/full") << ReportTo::FullDisk
                                         << "TAVIK.EXE: cannot write the report: No space left on device";
    QTest::addRow("report and errors to /dev/full") << ReportTo::FullDiskBoth << QString();
    QTest::addRow("report to a closed pipe, SIGPIPE ignored")
        << ReportTo::ClosedPipe << "TAVIK.EXE: cannot write the report: Broken pipe";
}

void TestEncoderProgram::lostReport()
{
    QFETCH(ReportTo, reportTo);
    QFETCH(QString, message);

    // A report that cannot be written is a failure, said where it can be;
    // the .morse file stays as written.
    writeFile(dir_->filePath(QStringLiteral("a.txt")), "SOS\n");
    QProcess process;
    int pipeEnds[2] = {-1, -1};
    if (reportTo == ReportTo::ClosedPipe) {
        QCOMPARE(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]);
    }
    prepare(process, dir_->path(), {});
    if (reportTo == ReportTo::ClosedPipe) {
        process.setChildProcessModifier([fd = pipeEnds[1]] { ::dup2(fd, STDOUT_FILENO); });
    } else {
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    }
    if (reportTo == ReportTo::FullDiskBoth)
        process.setStandardErrorFile(QStringLiteral("/dev/full"));
    if (reportTo == ReportTo::ClosedPipe) {
        // Ignored by a shell that then becomes the encoder, as nohup or a
        // script's trap leaves it: Qt 6.8 gives the child SIGPIPE's default
        // back after the modifier has run.
        process.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("trap '' PIPE; exec \"$0\" a.txt"), QStringLiteral(TAVIK_EXE)});
    } else {
        process.start(QStringLiteral(TAVIK_EXE), {QStringLiteral("a.txt")});
    }
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    if (reportTo != ReportTo::FullDiskBoth)
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()).trimmed(), message);
    QCOMPARE(readFile(dir_->filePath(QStringLiteral("a.txt.morse"))), QByteArray("... --- ...\n"));
    QCOMPARE(entries(dir_->path()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("a.txt.morse")}));
}

namespace {

// A cgroup of the pids controller (cgroup v2 or v1) that limits its tasks,
// threads included, to `max`; root only. Empty path where there is none.
class PidsCgroup
{
public:
    explicit PidsCgroup(int max)
    {
        QFile mounts(QStringLiteral("/proc/self/mountinfo"));
        if (geteuid() != 0 || !mounts.open(QIODevice::ReadOnly))
            return;
        const QString name = QStringLiteral("zelvane-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(max);
        for (const QByteArray &line : mounts.readAll().split('\n')) {
            // "id parent dev root mountpoint options - type source superoptions"
            const QList<QByteArray> fields = line.split(' ');
            const qsizetype dash = fields.indexOf("-");
            if (dash < 0 || dash + 3 >= fields.size())
                continue;
            const QString mountPoint = QString::fromLocal8Bit(fields[4]);
            const bool v2 = fields[dash + 1] == "cgroup2";
            const bool v1 = fields[dash + 1] == "cgroup" && fields[dash + 3].split(',').contains("pids");
            if (v2) {
                QFile controllers(mountPoint + QStringLiteral("/cgroup.controllers"));
                if (!controllers.open(QIODevice::ReadOnly) || !controllers.readAll().split(' ').contains("pids"))
                    continue;
                QFile subtree(mountPoint + QStringLiteral("/cgroup.subtree_control"));
                if (subtree.open(QIODevice::WriteOnly))
                    subtree.write("+pids");
            } else if (!v1) {
                continue;
            }
            const QString path = mountPoint + QLatin1Char('/') + name;
            if (!QDir().mkdir(path))
                continue;
            QFile limit(path + QStringLiteral("/pids.max"));
            if (limit.open(QIODevice::WriteOnly) && limit.write(QByteArray::number(max)) > 0 && limit.flush()) {
                path_ = path;
                procs_ = QFile::encodeName(path + QStringLiteral("/cgroup.procs"));
                return;
            }
            QDir().rmdir(path);
        }
    }
    ~PidsCgroup()
    {
        if (!path_.isEmpty())
            QDir().rmdir(path_);
    }
    PidsCgroup(const PidsCgroup &) = delete;
    PidsCgroup &operator=(const PidsCgroup &) = delete;

    bool isValid() const { return !path_.isEmpty(); }

    // Moves the calling process into it: for a child before its exec.
    void enter() const
    {
        const int fd = ::open(procs_.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::write(fd, "0", 1) != 1)
            ::_exit(125);
        ::close(fd);
    }

private:
    QString path_;
    QByteArray procs_;
};

} // namespace

void TestEncoderProgram::noThreadToBeHad_data()
{
    QTest::addColumn<int>("maxTasks");
    QTest::addRow("pids.max 1") << 1;
    QTest::addRow("pids.max 2") << 2;
    QTest::addRow("pids.max 3") << 3;
}

void TestEncoderProgram::noThreadToBeHad()
{
    QFETCH(int, maxTasks);

    // Where no thread, or only a few, can be started, the encoder does the
    // work on the threads it has: several pieces, so that some are encoded
    // on the calling thread.
    const PidsCgroup cgroup(maxTasks);
    if (!cgroup.isValid())
        QSKIP("needs root and a writable pids cgroup controller (v1 or v2)");
    const QByteArray text = QByteArray("sos\n").repeated(300000);
    writeFile(dir_->filePath(QStringLiteral("a.txt")), text);
    QProcess process;
    prepare(process, dir_->path(), {});
    // LeakSanitizer's check at exit needs a thread of its own.
    QProcessEnvironment env = process.processEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(env);
    process.setChildProcessModifier([&cgroup] { cgroup.enter(); });
    process.start(QStringLiteral(TAVIK_EXE), {QStringLiteral("a.txt")});
    const Run run = finish(process);
    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1: %2").arg(run.exitCode).arg(run.err)));
    QVERIFY2(run.out.contains(QStringLiteral("300000 lines, 1200000 characters: 900000 encoded")), qPrintable(run.out));
    QCOMPARE(readFile(dir_->filePath(QStringLiteral("a.txt.morse"))), QByteArray("... --- ...\n").repeated(300000));
}

namespace {

std::vector<gid_t> ownGroups()
{
    // Called with size 0, getgroups() only returns the number of groups; a failure, -1, is taken
    // as none.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    // Whether getgroups() includes the effective group is left to the system, so it is added. It
    // may then be listed twice, which does not matter to the searches made here.
    groups.push_back(::getegid());
    return groups;
}

} // namespace

void TestEncoderProgram::outputTakesTheInputsGroup_data()
{
    QTest::addColumn<bool>("member");
    QTest::addRow("a group the user is in") << true;
    QTest::addRow("a group the user is not in") << false;
}

void TestEncoderProgram::outputTakesTheInputsGroup()
{
    QFETCH(bool, member);

    // As root: user 65534 whose own group is 65534, also in group 5050,
    // encodes a file of group 5050 or 5051. As another user: a file given
    // one of the user's other groups, or a link to a file of a group the user
    // is not in (no one else can give a file such a group).
    const QString folder = dir_->filePath(QStringLiteral("work"));
    // A folder of its own, because as root it is handed to user 65534, who must be able to create
    // the output in it.
    QVERIFY(QDir().mkdir(folder));
    QString input = folder + QStringLiteral("/hr.txt");
    QStringList runAs;
    gid_t group = 0;
    if (isRoot()) {
        group = member ? 5050 : 5051;
        // 5050 is the only supplementary group, so a file of group 5051 belongs to a group the
        // encoder is not in.
        runAs = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--groups=5050")};
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        writeFile(input, "SOS\n");
        QCOMPARE(::chown(QFile::encodeName(input).constData(), 65534, group), 0);
        QCOMPARE(::chmod(QFile::encodeName(input).constData(), 0640), 0);
    } else if (member) {
        const std::vector<gid_t> groups = ownGroups();
        // The user's effective group would prove nothing, since a new file normally gets that one
        // anyway.
        const auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
        if (other == groups.end())
            QSKIP("the test's user is in no group but its own, and only root can make it one");
        group = *other;
        writeFile(input, "SOS\n");
        // uid_t(-1) leaves the owner as it is. An owner may give a file to any group that he is in
        // without being root.
        QCOMPARE(::chown(QFile::encodeName(input).constData(), uid_t(-1), group), 0);
        QCOMPARE(::chmod(QFile::encodeName(input).constData(), 0640), 0);
    } else {
        const std::vector<gid_t> groups = ownGroups();
        QString target;
        // Takes the first regular file that the user can read and whose group is not one of his.
        for (const char *candidate : {"/etc/hostname", "/etc/os-release", "/etc/passwd", "/etc/group"}) {
            struct stat info = {};
            if (::stat(candidate, &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate, R_OK) == 0
                && std::find(groups.begin(), groups.end(), info.st_gid) == groups.end()) {
                target = QString::fromLatin1(candidate);
                group = info.st_gid;
                break;
            }
        }
        if (target.isEmpty())
            QSKIP("no readable file here has a group the test's user is not in");
        // The link puts the input in a writable folder, while stat() follows it to the target's
        // group and mode.
        QVERIFY(QFile::link(target, input));
    }
    struct stat in = {};
    QCOMPARE(::stat(QFile::encodeName(input).constData(), &in), 0);

    QProcess process;
    StartSetup setup;
    // Fixed, so that the mode expected below does not depend on the umask the tests were started
    // with.
    setup.umask = 022;
    prepare(process, folder, setup);
    if (runAs.isEmpty())
        process.start(QStringLiteral(TAVIK_EXE), {input});
    else
        process.start(QStringLiteral("setpriv"),
                      runAs + QStringList{QStringLiteral("--"), QStringLiteral(TAVIK_EXE), input});
    const Run run = finish(process);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    struct stat out = {};
    QCOMPARE(::stat(QFile::encodeName(input + QStringLiteral(".morse")).constData(), &out), 0);
    // What an output of the same group may have: an input of 0640 gives 0640, and one of 0664
    // would give 0644, as the umask takes the group's write bit.
    const mode_t readWrite = in.st_mode & 0666 & ~mode_t(022);
    if (member) {
        QCOMPARE(out.st_gid, group);
        QCOMPARE(int(out.st_mode & 07777), int(readWrite));
    } else {
        QVERIFY(out.st_gid != group);
        // The output has another group here, and that group must not gain what the input gave to
        // its own: 0640 becomes 0600, 0644 becomes 0604.
        QCOMPARE(int(out.st_mode & 07777), int(readWrite & 0707));
    }
}

void TestEncoderProgram::hostile_data()
{
    QTest::addColumn<Hostile>("hostile");
    QTest::addColumn<int>("signalNumber");

    QTest::addRow("base name of 245 bytes") << Hostile::LongBaseName << 0;
    QTest::addRow("base name of 249 bytes") << Hostile::LongestBaseName << 0;
    QTest::addRow("path 10 bytes short of PATH_MAX") << Hostile::NearPathMax << 0;
    QTest::addRow("output past the file size limit") << Hostile::FileSizeLimit << 0;
    QTest::addRow("SIGUSR1 mid-write") << Hostile::SignalMidWrite << int(SIGUSR1);
    QTest::addRow("SIGALRM mid-write") << Hostile::SignalMidWrite << int(SIGALRM);
    QTest::addRow("SIGPIPE mid-write") << Hostile::SignalMidWrite << int(SIGPIPE);
    QTest::addRow("SIGQUIT mid-write") << Hostile::SignalMidWrite << int(SIGQUIT);
    QTest::addRow("SIGKILL mid-write") << Hostile::SignalMidWrite << int(SIGKILL);
    QTest::addRow("SIGTERM mid-write, no /proc") << Hostile::SignalNoProc << int(SIGTERM);
    QTest::addRow("SIGHUP ignored at start (nohup)") << Hostile::IgnoredSignal << int(SIGHUP);
    QTest::addRow("SIGINT ignored at start") << Hostile::IgnoredSignal << int(SIGINT);
    QTest::addRow("0, 1 and 2 closed") << Hostile::ClosedStandard << 0;
    QTest::addRow("unreachable display, report to a pipe") << Hostile::UnreachableDisplay << 0;
    QTest::addRow("bidirectional and zero-width characters") << Hostile::FormatCharacters << 0;
    QTest::addRow("byte order mark") << Hostile::ByteOrderMark << 0;
    QTest::addRow("terminal escapes in the name") << Hostile::EscapesInName << 0;
    QTest::addRow("C") << Hostile::NameInLocale << 0;
    QTest::addRow("C.UTF-8") << Hostile::NameInLocale << 0;
}

void TestEncoderProgram::hostile()
{
    QFETCH(Hostile, hostile);
    QFETCH(int, signalNumber);
    const QString root = dir_->path();

    switch (hostile) {
    case Hostile::LongBaseName:
    case Hostile::LongestBaseName: {
        // NAME.morse is legal: 251 or 255 bytes.
        const QString name = QString(hostile == Hostile::LongBaseName ? 241 : NAME_MAX - 10, QLatin1Char('n'))
            + QStringLiteral(".txt");
        writeFile(dir_->filePath(name), "SOS\n");
        const Run run = runEncoder(root, {name});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(readFile(dir_->filePath(name + QStringLiteral(".morse"))), QByteArray("... --- ...\n"));
        QCOMPARE(entries(root).size(), 2);
        break;
    }
    case Hostile::NearPathMax: {
        // Folders of 200 bytes down to a name that makes the path 10 bytes
        // shorter than the limit (which counts the final NUL): the output's
        // path, 6 longer, is still legal.
        const QByteArray component(200, 'd');
        const int depth = 20;
        const qsizetype nameLength = PATH_MAX - 1 - 10 - depth * (component.size() + 1);
        const QByteArray name = QByteArray(nameLength - 4, 'f') + ".txt";
        // QTemporaryDir cannot remove a tree deeper than the limit; rm can.
        auto removeTree = qScopeGuard([&] {
            QProcess::execute(
                QStringLiteral("rm"),
                {QStringLiteral("-rf"), QStringLiteral("--"), root + QLatin1Char('/') + QLatin1String(component)});
        });
        int folder = ::open(QFile::encodeName(root).constData(), O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        QByteArray relative;
        for (int i = 0; i < depth; ++i) {
            QCOMPARE(::mkdirat(folder, component.constData(), 0755), 0);
            const int inner = ::openat(folder, component.constData(), O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = inner;
            QVERIFY(folder >= 0);
            relative += component + '/';
        }
        const int file = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(file >= 0);
        QCOMPARE(::write(file, "SOS\n", 4), ssize_t(4));
        ::close(file);
        relative += name;
        QCOMPARE(relative.size(), qsizetype(PATH_MAX - 1 - 10));

        const Run run = runEncoder(root, {QString::fromLatin1(relative)});
        struct stat info = {};
        const int found = ::fstatat(folder, (name + ".morse").constData(), &info, 0);
        ::close(folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(found, 0);
        QCOMPARE(info.st_size, off_t(12));
        break;
    }
    case Hostile::FileSizeLimit: {
        // The limit lets the input be, not its fourfold output.
        const QString input = dir_->filePath(QStringLiteral("big.txt"));
        writeFile(input, QByteArray("sos ").repeated(25000));
        StartSetup setup;
        setup.fileSizeLimit = 200000;
        const Run run = runEncoder(root, {input}, false, setup);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.trimmed(), QStringLiteral("TAVIK.EXE: cannot write \"%1.morse\": File too large").arg(input));
        QCOMPARE(entries(root), QStringList{QStringLiteral("big.txt")});
        break;
    }
    case Hostile::SignalMidWrite:
    case Hostile::SignalNoProc:
    case Hostile::IgnoredSignal:
    case Hostile::ClosedStandard: {
        if (hostile == Hostile::SignalNoProc && !procCanBeUnmounted())
            QSKIP("unmounting /proc in a mount namespace needs root, outside a chroot");
        // A pipe as the input holds the encoder mid-work for as long as the
        // test needs: its temporary output is there, and more is to come.
        const QString input = dir_->filePath(QStringLiteral("pipe.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        StartSetup setup;
        setup.closeStandard = hostile == Hostile::ClosedStandard;
        setup.ignoredSignal = hostile == Hostile::IgnoredSignal ? signalNumber : 0;
        setup.noProc = hostile == Hostile::SignalNoProc;
        QProcess process;
        prepare(process, root, setup);
        process.start(QStringLiteral(TAVIK_EXE), {input});
        const int writer = openFifoWriter(input);
        QVERIFY(writer >= 0);
        const QByteArray text = QByteArray("sos ").repeated(1000);
        QCOMPARE(::write(writer, text.constData(), std::size_t(text.size())), ssize_t(text.size()));
        const auto pid = process.processId();
        ZELVANE_TRY_VERIFY_WITH_TIMEOUT(writingTemporary(pid, root, input), 30000);

        if (hostile == Hostile::SignalNoProc) {
            // It cannot name a file that has no name: the hidden temporary is there.
            const QStringList names = entries(root);
            QVERIFY2(std::any_of(names.begin(), names.end(),
                                 [](const QString &name) { return name.startsWith(QLatin1Char('.')); }),
                     qPrintable(names.join(QLatin1Char(' '))));
        }
        if (hostile == Hostile::ClosedStandard) {
            for (int fd = 0; fd <= 2; ++fd) {
                const QString link = QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd);
                QCOMPARE(QFile::symLinkTarget(link), QStringLiteral("/dev/null"));
            }
        } else {
            QCOMPARE(::kill(static_cast<pid_t>(pid), signalNumber), 0);
        }
        if (hostile == Hostile::SignalMidWrite || hostile == Hostile::SignalNoProc) {
            QVERIFY(process.waitForFinished(30000));
            ::close(writer);
            QCOMPARE(process.exitStatus(), QProcess::CrashExit);
            QCOMPARE(entries(root), QStringList{QStringLiteral("pipe.txt")});
            break;
        }
        QCOMPARE(::write(writer, "\n", 1), ssize_t(1));
        ::close(writer);
        const Run run = finish(process);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(readFile(input + QStringLiteral(".morse")),
                 QByteArray("... --- ... / ").repeated(999) + QByteArray("... --- ...\n"));
        QCOMPARE(entries(root), (QStringList{QStringLiteral("pipe.txt"), QStringLiteral("pipe.txt.morse")}));
        break;
    }
    case Hostile::UnreachableDisplay: {
        writeFile(dir_->filePath(QStringLiteral("a.txt")), "SOS\n");
        StartSetup setup;
        setup.unreachableDisplay = true;
        const Run run = runEncoder(root, {QStringLiteral("a.txt")}, false, setup);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("1 line, 4 characters: 3 encoded")), qPrintable(run.out + run.err));
        QVERIFY(run.out.contains(QStringLiteral("Morse text:\n... --- ...\n")));
        break;
    }
    case Hostile::FormatCharacters: {
        writeFile(dir_->filePath(QStringLiteral("a.txt")), "E\u202ET\u200BE\n\u2066T\n");
        const Run run = runEncoder(root, {QStringLiteral("a.txt")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("Without a code: U+202E x1 (at line 1 column 2), U+200B x1 (at line 1 "
                                                 "column 4), U+2066 x1 (at line 2 column 1)\n")),
                 qPrintable(run.out));
        break;
    }
    case Hostile::ByteOrderMark: {
        writeFile(dir_->filePath(QStringLiteral("a.txt")), "\xEF\xBB\xBFSOS\n");
        const Run run = runEncoder(root, {QStringLiteral("a.txt")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("1 line, 4 characters: 3 encoded, none without a Morse code.")),
                 qPrintable(run.out));
        QCOMPARE(readFile(dir_->filePath(QStringLiteral("a.txt.morse"))), QByteArray("... --- ...\n"));
        break;
    }
    case Hostile::EscapesInName: {
        // Printed raw, the name would clear the screen and retitle the terminal.
        const QString name = QStringLiteral("\x1b[2J\x1b]0;owned\a\u202e.txt");
        const QString shown = QStringLiteral("\\e[2J\\e]0;owned\\a<U+202E>.txt");
        const Run missing = runEncoder(root, {name});
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(missing.err.trimmed(),
                 QStringLiteral("TAVIK.EXE: cannot read \"%1\": No such file or directory").arg(shown));
        writeFile(dir_->filePath(name), "SOS\n");
        const Run run = runEncoder(root, {name});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("Wrote %1/%2.morse\n").arg(QDir(root).canonicalPath(), shown)),
                 qPrintable(run.out));
        QVERIFY(!run.out.contains(QChar(0x1B)) && !run.out.contains(QChar(0x07)) && !run.out.contains(QChar(0x202E)));
        QCOMPARE(readFile(dir_->filePath(name + QStringLiteral(".morse"))), QByteArray("... --- ...\n"));
        break;
    }
    case Hostile::NameInLocale: {
        // U+011B holds the byte 0x9B, the CSI of an 8-bit terminal: raw, the
        // name would clear the screen there. A UTF-8 console shows the letter.
        StartSetup setup;
        setup.locale = QString::fromLatin1(QTest::currentDataTag());
        const bool utf8 = setup.locale.endsWith(QStringLiteral("UTF-8"));
        const QString name = QStringLiteral("\u011b2J.txt");
        const QString shown = utf8 ? name : QStringLiteral("\\xC4\\x9B2J.txt");
        const auto plain = [](const QString &text) {
            return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        };
        const Run missing = runEncoder(root, {name}, false, setup);
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(missing.err.trimmed(),
                 QStringLiteral("TAVIK.EXE: cannot read \"%1\": No such file or directory").arg(shown));
        writeFile(dir_->filePath(name), "SOS \u011b\n");
        const Run run = runEncoder(root, {name}, false, setup);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("Wrote %1/%2.morse\n").arg(QDir(root).canonicalPath(), shown)),
                 qPrintable(run.out));
        // The character without a code, from the text, is shown so too.
        QVERIFY2(run.out.contains(utf8 ? QStringLiteral("'\u011b' x1") : QStringLiteral("'\\xC4\\x9B' x1")),
                 qPrintable(run.out));
        QCOMPARE(plain(missing.err) && plain(run.out), !utf8);
        break;
    }
    }
}

// Makes a QCoreApplication only, so the test program needs no display either.
QTEST_GUILESS_MAIN(TestEncoderProgram)
#include "tst_encoder_program.moc"
