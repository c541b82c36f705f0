// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The system launcher against the fake encoder on PATH: what the encoder
// receives, how clean its start is, that none is left a zombie, and the error
// number and text of each way a start can fail.

#include "launch.h"
#include "test_support.h"

#include <QScopeGuard>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelvane;
using zelvane::test::writeFile;

// The launcher's file actions, as the system gives them unless a test makes
// one fail: defined here, they take the place of the C library's for the
// launcher linked into this program.
namespace {
int failAddOpen = 0;
int failAddCloseFrom = 0;
int failChildSignal = 0; // refuses a SIGCHLD setting

template<class Function>
Function systemFunction(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" int posix_spawn_file_actions_addopen(posix_spawn_file_actions_t *actions, int fd, const char *path,
                                                int flags, mode_t mode) noexcept
{
    if (failAddOpen != 0)
        return failAddOpen;
    using Function = int (*)(posix_spawn_file_actions_t *, int, const char *, int, mode_t);
    static const auto real = systemFunction<Function>("posix_spawn_file_actions_addopen");
    return real(actions, fd, path, flags, mode);
}

extern "C" int posix_spawn_file_actions_addclosefrom_np(posix_spawn_file_actions_t *actions, int from) noexcept
{
    if (failAddCloseFrom != 0)
        return failAddCloseFrom;
    using Function = int (*)(posix_spawn_file_actions_t *, int);
    static const auto real = systemFunction<Function>("posix_spawn_file_actions_addclosefrom_np");
    return real(actions, from);
}

extern "C" int sigaction(int number, const struct sigaction *action, struct sigaction *old) noexcept
{
    if (failChildSignal != 0 && number == SIGCHLD && action) {
        errno = failChildSignal;
        return -1;
    }
    using Function = int (*)(int, const struct sigaction *, struct sigaction *);
    static const auto real = systemFunction<Function>("sigaction");
    return real(number, action, old);
}

namespace {

enum class StartFailure {
    Missing,        // no TAVIK.EXE on PATH
    NotExecutable,  // no execute permission
    Folder,         // a folder of that name
    BadFormat,      // a script without #!, which a shell would run
    Huge,           // one word longer than the system takes
    Nul,            // a NUL in the typed text
    AddOpenRefused, // the file action for a closed descriptor is refused
    CloseRefused,   // the file action that closes the rest is refused
    ReapingRefused, // the SIGCHLD setting that reaps the encoders is refused
};

// What the fake encoder wrote about its start: "key value" lines.
struct Record
{
    QStringList argv;
    QMap<QString, QString> values;
};

Record readRecord(const QString &path)
{
    Record record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString key = line.left(space < 0 ? line.size() : space);
        const QString value = space < 0 ? QString() : line.mid(space + 1);
        if (key == QLatin1String("argv"))
            record.argv << value;
        else if (!key.isEmpty())
            record.values.insert(key, value.trimmed());
    }
    return record;
}

bool waitForFile(const QString &path, int timeoutMs = 30000)
{
    return QTest::qWaitFor([&] { return QFileInfo::exists(path); }, timeoutMs);
}

// Our children as the kernel lists them: pid and state letter.
QList<QPair<int, QChar>> childProcesses()
{
    QList<QPair<int, QChar>> children;
    const QString self = QString::number(getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": comm may hold blanks, so read after ')'.
        const QString text = QString::fromLatin1(stat.readAll());
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() > 1 && fields[1] == self)
            children.append({pid, fields[0].at(0)});
    }
    return children;
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void argumentsArriveAsTyped_data();
    void argumentsArriveAsTyped();
    void startsCleanFromAnUncleanParent();
    void extraEnvironmentForTheNewProcessOnly();
    void shellMetacharactersRunNothing();
    void leavesNoZombies();
    void failures_data();
    void failures();
    void failureWhileAnEncoderRuns();

private:
    std::unique_ptr<Launcher> launcher_ = makeSystemLauncher();
    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray savedPath_ = qgetenv("PATH");
    QString recordPath() const { return dir_->filePath(QStringLiteral("record")); }
};

void TestLauncher::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    qputenv("PATH", QByteArray(ZELVANE_FAKE_BIN) + ':' + savedPath_);
    qputenv("ZELVANE_FAKE_RECORD", recordPath().toLocal8Bit());
    qunsetenv("ZELVANE_FAKE_RECORD_DIR");
    qunsetenv("ZELVANE_FAKE_SLEEP_MS");
}

void TestLauncher::cleanup()
{
    qputenv("PATH", savedPath_);
    dir_.reset();
}

void TestLauncher::argumentsArriveAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("arguments");

    QTest::addRow("empty") << QString() << QStringList{};
    QTest::addRow("name") << QStringLiteral("notes.txt") << QStringList{QStringLiteral("notes.txt")};
    QTest::addRow("blanks split") << QStringLiteral(" my file .txt ")
                                  << QStringList{QStringLiteral("my"), QStringLiteral("file"), QStringLiteral(".txt")};
    QTest::addRow("quotes literal") << QStringLiteral("\"a b\" 'c'")
                                    << QStringList{QStringLiteral("\"a"), QStringLiteral("b\""), QStringLiteral("'c'")};
    QTest::addRow("leading dash") << QStringLiteral("-n") << QStringList{QStringLiteral("-n")};
    QTest::addRow("non-ASCII") << QStringLiteral("Grüße.txt") << QStringList{QStringLiteral("Grüße.txt")};
    QTest::addRow("globs not expanded") << QStringLiteral(
        "* ~ $HOME") << QStringList{QStringLiteral("*"), QStringLiteral("~"), QStringLiteral("$HOME")};
}

void TestLauncher::argumentsArriveAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, arguments);

    QCOMPARE(startEncoder(*launcher_, typed.toStdString()), std::nullopt);
    QVERIFY(waitForFile(recordPath()));
    const Record record = readRecord(recordPath());
    QCOMPARE(record.argv, QStringList{QStringLiteral("TAVIK.EXE")} + arguments);
}

void TestLauncher::startsCleanFromAnUncleanParent()
{
    // Leave what a careless parent could have given us: a descriptor without
    // close-on-exec, ignored signals and blocked ones.
    const int leaked = ::open("/dev/null", O_RDONLY);
    QVERIFY(leaked > 2);
    struct sigaction ignore = {}, hup = {}, pipe = {}, intr = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &hup);
    sigaction(SIGPIPE, &ignore, &pipe);
    sigaction(SIGINT, &ignore, &intr);
    sigset_t block, saved;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigaddset(&block, SIGTERM);
    sigprocmask(SIG_BLOCK, &block, &saved);

    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(dir_->path());
    qputenv("ZELVANE_FAKE_PROBE", "inherited");

    const auto failure = startEncoder(*launcher_, "x");

    QDir::setCurrent(previousDir);
    qunsetenv("ZELVANE_FAKE_PROBE");
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    sigaction(SIGHUP, &hup, nullptr);
    sigaction(SIGPIPE, &pipe, nullptr);
    sigaction(SIGINT, &intr, nullptr);
    ::close(leaked);

    QCOMPARE(failure, std::nullopt);
    QVERIFY(waitForFile(recordPath()));
    const Record record = readRecord(recordPath());
    QCOMPARE(record.values.value(QStringLiteral("fds")), QStringLiteral("0 1 2"));
    QCOMPARE(record.values.value(QStringLiteral("SigBlk")), QStringLiteral("0000000000000000"));
    QCOMPARE(record.values.value(QStringLiteral("SigIgn")), QStringLiteral("0000000000000000"));
    QCOMPARE(record.values.value(QStringLiteral("session_leader")), QStringLiteral("1"));
    QCOMPARE(record.values.value(QStringLiteral("group_leader")), QStringLiteral("1"));
    QCOMPARE(record.values.value(QStringLiteral("cwd")), QFileInfo(dir_->path()).canonicalFilePath());
    QCOMPARE(record.values.value(QStringLiteral("probe")), QStringLiteral("inherited"));
}

void TestLauncher::extraEnvironmentForTheNewProcessOnly()
{
    qputenv("ZELVANE_FAKE_PROBE", "inherited");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    const std::vector<EnvironmentEntry> extra{{"XDG_ACTIVATION_TOKEN", "token 1=2"},
                                              {"ZELVANE_FAKE_PROBE", "replaced"}};
    QCOMPARE(startEncoder(*launcher_, "x", extra), std::nullopt);
    QVERIFY(waitForFile(recordPath()));
    Record record = readRecord(recordPath());
    QCOMPARE(record.values.value(QStringLiteral("XDG_ACTIVATION_TOKEN")), QStringLiteral("token 1=2"));
    QCOMPARE(record.values.value(QStringLiteral("probe")), QStringLiteral("replaced"));
    QCOMPARE(record.values.value(QStringLiteral("DESKTOP_STARTUP_ID")), QStringLiteral("-"));
    // Ours stays as it was, and the next start without entries inherits it.
    QCOMPARE(qgetenv("ZELVANE_FAKE_PROBE"), QByteArrayLiteral("inherited"));
    QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    QVERIFY(QFile::remove(recordPath()));
    QCOMPARE(startEncoder(*launcher_, "x"), std::nullopt);
    QVERIFY(waitForFile(recordPath()));
    record = readRecord(recordPath());
    QCOMPARE(record.values.value(QStringLiteral("probe")), QStringLiteral("inherited"));
    QCOMPARE(record.values.value(QStringLiteral("XDG_ACTIVATION_TOKEN")), QStringLiteral("-"));
    qunsetenv("ZELVANE_FAKE_PROBE");
}

void TestLauncher::shellMetacharactersRunNothing()
{
    const QString marker = dir_->filePath(QStringLiteral("pwned"));
    const QString typed = QStringLiteral("a;touch %1 && touch %1 | touch %1 $(touch %1) `touch %1` >%1").arg(marker);
    QCOMPARE(startEncoder(*launcher_, typed.toStdString()), std::nullopt);
    QVERIFY(waitForFile(recordPath()));
    QCOMPARE(readRecord(recordPath()).argv.size(), 1 + typed.split(QLatin1Char(' ')).size());
    QVERIFY(!QFileInfo::exists(marker));
}

void TestLauncher::leavesNoZombies()
{
    qunsetenv("ZELVANE_FAKE_RECORD");
    qputenv("ZELVANE_FAKE_RECORD_DIR", dir_->path().toLocal8Bit());
    constexpr int launches = 200;
    for (int i = 0; i < launches; ++i)
        QCOMPARE(startEncoder(*launcher_, "x"), std::nullopt);

    ZELVANE_TRY_VERIFY_WITH_TIMEOUT(
        QDir(dir_->path()).entryList(QDir::Files).filter(QRegularExpression(QStringLiteral("^\\d+$"))).size()
            >= launches,
        60000);
    // Every encoder has written its record and is ending: once ended, none may
    // stay listed as our child.
    ZELVANE_TRY_VERIFY_WITH_TIMEOUT(childProcesses().isEmpty(), 10000);
}

void TestLauncher::failures_data()
{
    QTest::addColumn<StartFailure>("failure");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");

    QTest::addRow("not found") << StartFailure::Missing << ENOENT << QStringLiteral("No such file or directory");
    QTest::addRow("not executable") << StartFailure::NotExecutable << EACCES << QStringLiteral("Permission denied");
    QTest::addRow("a folder") << StartFailure::Folder << EACCES << QStringLiteral("Permission denied");
    QTest::addRow("no valid format") << StartFailure::BadFormat << ENOEXEC << QStringLiteral("Exec format error");
    QTest::addRow("argument too long") << StartFailure::Huge << E2BIG << QStringLiteral("Argument list too long");
    QTest::addRow("NUL in the text") << StartFailure::Nul << EINVAL << QStringLiteral("Invalid argument");
    QTest::addRow("opening /dev/null refused")
        << StartFailure::AddOpenRefused << ENOMEM << QStringLiteral("Cannot allocate memory");
    QTest::addRow("closing the rest refused")
        << StartFailure::CloseRefused << ENOMEM << QStringLiteral("Cannot allocate memory");
    QTest::addRow("reaping refused") << StartFailure::ReapingRefused << EINVAL << QStringLiteral("Invalid argument");
}

void TestLauncher::failures()
{
    QFETCH(StartFailure, failure);
    QFETCH(int, number);
    QFETCH(QString, description);

    const QString bin = dir_->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString encoder = bin + QStringLiteral("/TAVIK.EXE");
    const QString marker = dir_->filePath(QStringLiteral("ran-through-a-shell"));
    std::string typed = "file.txt";
    int savedInput = -1;
    std::unique_ptr<Launcher> launcher;

    switch (failure) {
    case StartFailure::Missing:
        qputenv("PATH", bin.toLocal8Bit() + ":/nonexistent");
        break;
    case StartFailure::NotExecutable:
        qputenv("PATH", bin.toLocal8Bit());
        QFile::copy(QStringLiteral(ZELVANE_FAKE_BIN "/TAVIK.EXE"), encoder);
        QVERIFY(QFile::setPermissions(encoder, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        break;
    case StartFailure::Folder:
        qputenv("PATH", bin.toLocal8Bit());
        QVERIFY(QDir().mkpath(encoder));
        break;
    case StartFailure::BadFormat:
        // A shell would run this; the launcher must not hand it to one.
        qputenv("PATH", bin.toLocal8Bit());
        writeFile(encoder, "touch " + marker.toLocal8Bit() + "\n",
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        break;
    case StartFailure::Huge:
        typed = std::string(300 * 1024, 'a');
        break;
    case StartFailure::Nul:
        typed = std::string("a\0b", 3);
        break;
    case StartFailure::AddOpenRefused:
        // Standard input closed, so that the launcher must open it for the encoder.
        savedInput = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
        QVERIFY(savedInput > 2);
        ::close(0);
        failAddOpen = ENOMEM;
        break;
    case StartFailure::CloseRefused:
        failAddCloseFrom = ENOMEM;
        break;
    case StartFailure::ReapingRefused:
        // The setting is made when a launcher is made.
        failChildSignal = EINVAL;
        launcher = makeSystemLauncher();
        failChildSignal = 0;
        break;
    }

    // Root may run and read anything, but not execute a file without an x bit.
    const auto started = startEncoder(launcher ? *launcher : *launcher_, typed);
    failAddOpen = failAddCloseFrom = 0;
    if (savedInput >= 0) {
        ::dup2(savedInput, 0);
        ::close(savedInput);
    }
    QVERIFY(started.has_value());
    QCOMPARE(started->systemCode, number);
    QCOMPARE(QString::fromStdString(started->description), description);
    // Once no child is left, whatever may have run has finished.
    ZELVANE_TRY_VERIFY_WITH_TIMEOUT(childProcesses().isEmpty(), 10000);
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(!QFileInfo::exists(recordPath()));
}

void TestLauncher::failureWhileAnEncoderRuns()
{
    // The kernel reaps our children; a failed start must still return while
    // an earlier encoder is running, not wait for it to end (as a wait for
    // any child would). The earlier one lives until this test ends it, so
    // that it is still running when the failure comes back whatever the
    // machine's speed, and only a start that waited for it could see it gone
    // (such a start waits until the test's watchdog ends the test).
    qputenv("ZELVANE_FAKE_SLEEP_MS", "forever");
    QCOMPARE(startEncoder(*launcher_, "x"), std::nullopt);
    QVERIFY(waitForFile(recordPath()));
    const int runningPid = readRecord(recordPath()).values.value(QStringLiteral("pid")).toInt();
    QVERIFY(runningPid > 0);
    const auto endIt = qScopeGuard([&] { ::kill(runningPid, SIGKILL); });
    const auto running = [&] {
        for (const auto &[pid, state] : childProcesses()) {
            if (pid == runningPid)
                return state != QLatin1Char('Z') && state != QLatin1Char('X');
        }
        return false;
    };
    QVERIFY2(running(), "the earlier encoder is not running before the failed start");

    qputenv("PATH", "/nonexistent");
    const auto failure = startEncoder(*launcher_, "x");
    QVERIFY2(running(), "the failed start returned only once the earlier encoder had ended: it waited for it");
    QVERIFY(failure.has_value());
    QCOMPARE(failure->systemCode, ENOENT);
    ::kill(runningPid, SIGKILL);
    ZELVANE_TRY_VERIFY_WITH_TIMEOUT(childProcesses().isEmpty(), 10000);
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
