// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// encodeFile's pipeline: a file read, encoded and written in many small
// pieces gives byte for byte and count for count what one encoder reading the
// whole text gives; the output's permissions; and a cancelled encoding.

#include "encode_file.h"
#include "test_support.h"

#include <QtTest>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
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

} // namespace

class TestEncodeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesMatchOneEncoder_data();
    void piecesMatchOneEncoder();
    void outputNoMoreReadableThanInput_data();
    void outputNoMoreReadableThanInput();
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

    QTest::addRow("private input") << 0600 << 022 << false << 0600;
    QTest::addRow("private input, no umask") << 0600 << 0 << false << 0600;
    QTest::addRow("private input over an older output") << 0600 << 022 << true << 0600;
    QTest::addRow("shared input, umask 027") << 0664 << 027 << false << 0640;
    QTest::addRow("read-only input") << 0444 << 022 << false << 0444;
}

void TestEncodeFile::outputNoMoreReadableThanInput()
{
    QFETCH(int, inputMode);
    QFETCH(int, umask);
    QFETCH(bool, olderOutput);
    QFETCH(int, outputMode);

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("s.txt"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("secret\n");
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(input).constData(), static_cast<mode_t>(inputMode)), 0);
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
    QCOMPARE(int(info.st_mode & 07777), outputMode);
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
