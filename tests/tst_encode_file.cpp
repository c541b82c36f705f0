// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// encodeFile's pipeline: a file read, encoded and written in many small
// pieces gives byte for byte and count for count what one encoder reading the
// whole text gives; the output's permissions, at every moment of its making;
// and a cancelled encoding.

#include "encode_file.h"
#include "test_support.h"

#include <QtTest>

#include <fcntl.h>
#include <future>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavik;

namespace {

// Multibyte characters of every length, invalid and cut-short sequences,
// blanks and line breaks in runs, and more distinct characters without a code
// than are listed, in a text long enough that small pieces cut through all of them.
std::string fixture()
{
    const std::string parts[] = {
        "\xEF\xBB\xBF"
        "Caf\xC3\xA9 ",
        "\xE2\x82\xAC",
        " \xF0\x9F\x98\x80 x",
        "\xE2\x82y \xFF\xC3 end\r\n",
        "next # line\n\n",
        "  ab  cd\t\t ",
        "\xC2\xA0 mn",
        "\x80\x81\x82 a",
        "\xD0\x96\xD0\x97\xD0\x98 ",
        "%^~<>[]{}|",
        "\xE4\xB8\x80\xE4\xB8\x81\xE4\xB8\x82",
        "\n",
        "SOS sos 0123!&;_$ ",
        "\xEF\xBB\xBF",
        "\x01\x1F\x7F",
        "\xE2\x80\xAE"
        "z\n",
    };
    std::string text;
    for (int round = 0; round < 9; ++round) {
        for (const std::string &part : parts)
            text += part;
        text += std::string(static_cast<std::size_t>(round), ' ');
    }
    return text + "no final line break";
}

// More distinct characters without a code than a piece lists, and after
// them the text's first ones again: a piece encoded before the text's list is
// known then lacks counts of those, which the joiner makes up.
std::string varied()
{
    std::string text;
    const auto add = [&](char32_t c) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    };
    for (char32_t c = 0x4E00; c < 0x4E00 + MorseEncoder::maxListed; ++c)
        add(c);
    text += " sos\n";
    for (char32_t c = 0x5000; c < 0x5000 + 3 * MorseEncoder::maxListedInPiece; ++c)
        add(c);
    for (int round = 0; round < 3; ++round) {
        for (char32_t c = 0x4E00; c < 0x4E00 + MorseEncoder::maxListed; ++c)
            add(c);
        text += " e\n";
    }
    return text;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another user, 5002, whose own group is 5002, also in the group 5060.
constexpr uid_t readerId = 5002;
constexpr gid_t readerGroup = 5060;

// In a child that becomes that user: 0 when it may open the file at `path`
// for reading (the system's own check answers, ACLs included), 1 when it may
// not, 2 when the child cannot become the user.
int asReader(const QByteArray &path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {readerGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(readerId) != 0 || ::setuid(readerId) != 0)
            ::_exit(2);
        ::_exit(path.isEmpty() || ::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) >= 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

bool readerMayOpen(const QByteArray &path)
{
    return asReader(path) == 0;
}

bool setAcl(const QStringList &arguments)
{
    QProcess setfacl;
    setfacl.start(QStringLiteral("setfacl"), arguments);
    return setfacl.waitForFinished(30000) && setfacl.exitStatus() == QProcess::NormalExit && setfacl.exitCode() == 0;
}

// What the temporary output's hook saw: each moment it was open to the reader
// although the input is not.
QByteArray watchedInput;
QStringList exposures;
int moments = 0;

void lookAtTemporary(int fd)
{
    ++moments;
    const QByteArray path = QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)));
    if (readerMayOpen(path) && !readerMayOpen(watchedInput)) {
        struct stat info = {};
        ::fstat(fd, &info);
        exposures << QStringLiteral("moment %1: mode %2, group %3")
                         .arg(moments)
                         .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'))
                         .arg(info.st_gid);
    }
}

} // namespace

class TestEncodeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesMatchOneEncoder_data();
    void piecesMatchOneEncoder();
    void outputNoMoreReadableThanInput_data();
    void outputNoMoreReadableThanInput();
    void outputNeverOpenToOthers_data();
    void outputNeverOpenToOthers();
    void cancelLeavesNoOutput_data();
    void cancelLeavesNoOutput();
};

void TestEncodeFile::piecesMatchOneEncoder_data()
{
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<bool>("isVaried");
    for (int size : {1, 2, 3, 4, 5, 6, 7, 11, 13, 64, 1000, 1 << 20})
        QTest::addRow("pieces of %d", size) << size << false;
    for (int size : {30, 600, 1500})
        QTest::addRow("varied, pieces of %d", size) << size << true;
}

void TestEncodeFile::piecesMatchOneEncoder()
{
    QFETCH(int, pieceSize);
    QFETCH(bool, isVaried);
    const std::string text = isVaried ? varied() : fixture();
    EncodingStats whole;
    const std::string expected = MorseEncoder::encodeAll(text, &whole);
    QVERIFY(whole.unknownCharacters.size() == MorseEncoder::maxListed);
    QVERIFY(whole.unknown > 100);
    QVERIFY(whole.unknownCharacters.front().count > 1);

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("fixture.txt"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();

    Progress progress;
    const FileResult result = encodeFile(input.toStdString(), &progress, static_cast<std::size_t>(pieceSize));
    QVERIFY2(result.ok, result.error.c_str());
    const QByteArray output = readAll(input + QStringLiteral(".morse"));
    QCOMPARE(output.toStdString(), expected);
    QCOMPARE(result.stats.characters, whole.characters);
    QCOMPARE(result.stats.encoded, whole.encoded);
    QCOMPARE(result.stats.unknown, whole.unknown);
    QCOMPARE(result.stats.lines, whole.lines);
    QCOMPARE(result.stats.unknownCharacters, whole.unknownCharacters);
    QCOMPARE(result.bytesRead, std::uint64_t(text.size()));
    QCOMPARE(progress.bytesRead.load(), std::uint64_t(text.size()));
    QCOMPARE(result.bytesWritten, std::uint64_t(output.size()));
    QCOMPARE(result.preview, expected.substr(0, 4096));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestEncodeFile::outputNoMoreReadableThanInput_data()
{
    QTest::addColumn<int>("inputMode");
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("olderOutput");
    QTest::addColumn<int>("outputMode");
    QTest::addColumn<bool>("noAcls");   // on a file system that has no ACLs (ramfs)
    QTest::addColumn<bool>("inputAcl"); // the input has an ACL that names another user

    QTest::addRow("private input") << 0600 << 022 << false << 0600 << false << false;
    QTest::addRow("private input, no umask") << 0600 << 0 << false << 0600 << false << false;
    QTest::addRow("private input over an older output") << 0600 << 022 << true << 0600 << false << false;
    QTest::addRow("shared input, umask 027") << 0664 << 027 << false << 0640 << false << false;
    QTest::addRow("read-only input") << 0444 << 022 << false << 0444 << false << false;
    QTest::addRow("shared input, umask 027, no ACLs") << 0664 << 027 << false << 0640 << true << false;
    // The ACL's entries of the owner, the mask and others are cut as the mode
    // would be; the mode's group bits are the mask's.
    QTest::addRow("shared input with an ACL, umask 027") << 0664 << 027 << false << 0640 << false << true;
    QTest::addRow("shared input with an ACL, umask 022") << 0666 << 022 << false << 0644 << false << true;
}

void TestEncodeFile::outputNoMoreReadableThanInput()
{
    QFETCH(int, inputMode);
    QFETCH(int, umask);
    QFETCH(bool, olderOutput);
    QFETCH(int, outputMode);
    QFETCH(bool, noAcls);
    QFETCH(bool, inputAcl);

    QTemporaryDir dir;
    if (noAcls) {
        if (::geteuid() != 0)
            QSKIP("mounting a file system needs root");
        if (::mount("ramfs", QFile::encodeName(dir.path()).constData(), "ramfs", 0, nullptr) != 0)
            QSKIP("this machine does not allow mounting a ramfs");
    }
    auto unmount = qScopeGuard([&] {
        if (noAcls)
            ::umount(QFile::encodeName(dir.path()).constData());
    });
    const QString input = dir.filePath(QStringLiteral("s.txt"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("secret\n");
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(input).constData(), static_cast<mode_t>(inputMode)), 0);
    if (inputAcl && !setAcl({QStringLiteral("-m"), QStringLiteral("u:%1:r").arg(readerId), input}))
        QSKIP("setfacl cannot give the input an ACL (no acl package, or no ACLs here)");
    if (olderOutput) {
        QFile older(input + QStringLiteral(".morse"));
        QVERIFY(older.open(QIODevice::WriteOnly));
        QCOMPARE(::chmod(QFile::encodeName(older.fileName()).constData(), 0644), 0);
    }

    const mode_t saved = ::umask(static_cast<mode_t>(umask));
    const FileResult result = encodeFile(input.toStdString());
    ::umask(saved);
    QVERIFY2(result.ok, result.error.c_str());
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(input + QStringLiteral(".morse")).constData(), &info), 0);
    QCOMPARE(QString::number(info.st_mode & 07777, 8), QString::number(outputMode, 8)); // in octal, as modes are read
}

void TestEncodeFile::outputNeverOpenToOthers_data()
{
    QTest::addColumn<bool>("setgidFolder"); // the folder gives new files the reader's group
    QTest::addColumn<bool>("folderAcl");    // the folder's default ACL names the reader
    QTest::addColumn<bool>("inputAcl");     // the input's own ACL names the reader
    QTest::addRow("setgid folder of the reader's group") << true << false << false;
    QTest::addRow("folder's default ACL names the reader") << false << true << false;
    QTest::addRow("setgid folder with a default ACL") << true << true << false;
    QTest::addRow("input's ACL names the reader") << false << false << true;
    QTest::addRow("input's ACL names the reader, in a setgid folder with a default ACL") << true << true << true;
}

void TestEncodeFile::outputNeverOpenToOthers()
{
    QFETCH(bool, setgidFolder);
    QFETCH(bool, folderAcl);
    QFETCH(bool, inputAcl);
    if (::geteuid() != 0 || asReader({}) != 0)
        QSKIP("asking another user's view of a file needs root, with the right to become another user");

    // A private input (0640, a group the reader is not in) in a folder that
    // gives what is made in it to the reader: by its group or its default ACL.
    const mode_t saved = ::umask(022);
    auto restoreUmask = qScopeGuard([&] { ::umask(saved); });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    const QString folder = dir.filePath(QStringLiteral("shared"));
    const QByteArray folderName = QFile::encodeName(folder);
    QVERIFY(QDir().mkdir(folder));
    if (setgidFolder) {
        QCOMPARE(::chown(folderName.constData(), 0, readerGroup), 0);
        QCOMPARE(::chmod(folderName.constData(), 02770), 0);
    } else {
        QCOMPARE(::chmod(folderName.constData(), 0755), 0);
    }
    if (folderAcl
        && !setAcl({QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:%1:r").arg(readerId), folder}))
        QSKIP("setfacl cannot give the test's folder a default ACL (no acl package, or no ACLs here)");
    const QString input = folder + QStringLiteral("/private.txt");
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("secret\n");
    file.close();
    if (setgidFolder || folderAcl) {
        // A file made there the ordinary way, the reader may open.
        const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/probe"));
        const int probeFd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
        QVERIFY(probeFd >= 0);
        ::close(probeFd);
        QVERIFY2(readerMayOpen(probe), "the folder gives the reader nothing: the test shows nothing");
        QCOMPARE(::unlink(probe.constData()), 0);
    }

    watchedInput = QFile::encodeName(input);
    QCOMPARE(::chown(watchedInput.constData(), 0, 5061), 0);
    if (folderAcl)
        QVERIFY(setAcl({QStringLiteral("-b"), input})); // what the folder gave it
    QCOMPARE(::chmod(watchedInput.constData(), 0640), 0);
    if (inputAcl && !setAcl({QStringLiteral("-m"), QStringLiteral("u:%1:r").arg(readerId), input}))
        QSKIP("setfacl cannot give the input an ACL (no ACLs here)");
    QCOMPARE(readerMayOpen(watchedInput), inputAcl);

    exposures.clear();
    moments = 0;
    setTemporaryChangedHook(lookAtTemporary);
    auto unhook = qScopeGuard([] { setTemporaryChangedHook(nullptr); });
    const FileResult result = encodeFile(input.toStdString());
    QVERIFY2(result.ok, result.error.c_str());
    QVERIFY(moments > 0);
    QVERIFY2(exposures.isEmpty(), qPrintable(exposures.join(QStringLiteral("; "))));
    // Done, it is as open to the reader as the input: an ACL that names the
    // reader is kept, one the folder would add is not.
    QCOMPARE(readerMayOpen(QFile::encodeName(input + QStringLiteral(".morse"))), inputAcl);
}

void TestEncodeFile::cancelLeavesNoOutput_data()
{
    QTest::addColumn<bool>("midway");
    QTest::addColumn<bool>("olderOutput");
    QTest::addRow("cancelled before it starts") << false << false;
    QTest::addRow("cancelled before it starts, over an older output") << false << true;
    QTest::addRow("cancelled after a first read") << true << false;
    QTest::addRow("cancelled after a first read, over an older output") << true << true;
}

void TestEncodeFile::cancelLeavesNoOutput()
{
    QFETCH(bool, midway);
    QFETCH(bool, olderOutput);

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("c.txt"));
    const QString output = input + QStringLiteral(".morse");
    if (olderOutput) {
        QFile older(output);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    Progress progress;
    FileResult result;
    if (!midway) {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("SOS\n");
        file.close();
        progress.cancel = true;
        result = encodeFile(input.toStdString(), &progress);
    } else {
        // A pipe holds the encoding after its first read until the cancel
        // request is made; the next read then returns, and more would follow.
        QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        auto running = std::async(std::launch::async, [&] { return encodeFile(input.toStdString(), &progress); });
        const int writer = ::open(QFile::encodeName(input).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(writer >= 0);
        auto closeWriter = qScopeGuard([&] { ::close(writer); });
        QCOMPARE(::write(writer, "SOS SOS\n", 8), ssize_t(8));
        ZELVANE_TRY_COMPARE_WITH_TIMEOUT(progress.bytesRead.load(), std::uint64_t(8), 30000);
        progress.cancel = true;
        QCOMPARE(::write(writer, "SOS\n", 4), ssize_t(4));
        closeWriter.dismiss();
        ::close(writer);
        result = running.get();
    }
    QVERIFY(!result.ok);
    QCOMPARE(result.error, std::string("cancelled"));
    const QStringList expected = olderOutput ? QStringList{QStringLiteral("c.txt"), QStringLiteral("c.txt.morse")}
                                             : QStringList{QStringLiteral("c.txt")};
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        expected);
    if (olderOutput)
        QCOMPARE(readAll(output), QByteArray("older"));
}

QTEST_GUILESS_MAIN(TestEncodeFile)
#include "tst_encode_file.moc"
