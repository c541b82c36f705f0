// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The core's pipeline through a file layer held in memory, on one thread (as
// the Windows form runs it) and on several: what it writes is what one
// encoder reading the whole text writes; a failure of any step, and a cancel,
// say so, stop the reads or writes that would follow, and commit nothing.

#include "pipeline.h"

#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace tavik;

namespace {

// Characters of every length, invalid bytes, blanks and line breaks, in runs
// that pieces of a few bytes cut through.
std::string text()
{
    std::string text;
    for (int round = 0; round < 40; ++round)
        text += "SOS caf\xC3\xA9 \xE2\x82\xAC x\xF0\x9F\x98\x80y  \xFF\xC3 end\r\n\n  ab\t\xE4\xB8\x80 "
            + std::to_string(round);
    return text;
}

// The file layer, in memory: a failure or a cancel where a test wants one.
class MemoryFiles final : public FileLayer
{
public:
    std::string input;
    Progress *progress = nullptr;
    Step opening;            // what openInput gives
    int failingRead = -1;    // the read, counted from 0, that fails
    int failingWrite = -1;   // the write that fails
    int cancellingRead = -1; // the read after which a cancel is asked for
    std::string written;
    int reads = 0;
    int writes = 0;
    bool temporaryMade = false;
    bool committed = false;

    Step openInput(FileResult &) override { return opening; }
    Step createTemporary() override
    {
        temporaryMade = true;
        return {};
    }
    Step read(char *data, std::size_t size, std::size_t &got) override
    {
        if (reads++ == failingRead)
            return {Step::CannotRead, EIO};
        got = std::min(size, input.size() - at_);
        std::memcpy(data, input.data() + at_, got);
        at_ += got;
        if (reads - 1 == cancellingRead)
            progress->cancel = true;
        return {};
    }
    Step write(const char *data, std::size_t size) override
    {
        if (writes++ == failingWrite)
            return {Step::CannotWrite, ENOSPC};
        written.append(data, size);
        return {};
    }
    Step commit() override
    {
        committed = true;
        return {};
    }
    std::string finalOutputPath() override { return "/where/in.txt.morse"; }
    std::string errorText(int error, const std::string &) const override { return "error " + std::to_string(error); }
    int outOfMemory() const override { return ENOMEM; }

private:
    std::size_t at_ = 0;
};

enum class Fault { None, NoName, Folder, Read, Write, Cancel };

} // namespace

class TestPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsAsItsSteps_data();
    void endsAsItsSteps();
};

void TestPipeline::endsAsItsSteps_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("faultNumber");
    QTest::addColumn<QString>("error");
    for (const unsigned threads : {1u, 3u}) {
        const auto row = [threads](const char *name, int pieceSize, Fault fault, const char *error) {
            QTest::addRow("%s, %u thread(s)", name, threads)
                << threads << pieceSize << static_cast<int>(fault) << QString::fromUtf8(error);
        };
        row("pieces of 1", 1, Fault::None, "");
        row("pieces of 7", 7, Fault::None, "");
        row("one piece", 1 << 20, Fault::None, "");
        row("no name", 7, Fault::NoName, "no file name was given");
        row("a folder", 7, Fault::Folder, "\"in.txt\" is a folder, not a text file");
        row("the fourth read fails", 7, Fault::Read, "cannot read \"in.txt\": error 5");
        row("the sixth write fails", 7, Fault::Write, "cannot write \"in.txt.morse\": error 28");
        row("cancelled after the third read", 7, Fault::Cancel, "cancelled");
    }
}

void TestPipeline::endsAsItsSteps()
{
    QFETCH(unsigned, threads);
    QFETCH(int, pieceSize);
    QFETCH(int, faultNumber);
    const auto fault = static_cast<Fault>(faultNumber);
    QFETCH(QString, error);

    Progress progress;
    MemoryFiles files;
    files.input = text();
    files.progress = &progress;
    if (fault == Fault::Folder)
        files.opening = {Step::Folder};
    files.failingRead = fault == Fault::Read ? 3 : -1;
    files.failingWrite = fault == Fault::Write ? 5 : -1;
    files.cancellingRead = fault == Fault::Cancel ? 2 : -1;
    const std::string name = fault == Fault::NoName ? "" : "in.txt";
    const FileResult result = encodeThrough(files, name, &progress, {static_cast<std::size_t>(pieceSize), threads});

    QCOMPARE(QString::fromStdString(result.error), error);
    QCOMPARE(result.ok, fault == Fault::None);
    QCOMPARE(files.committed, fault == Fault::None);
    QCOMPARE(files.temporaryMade, fault != Fault::NoName && fault != Fault::Folder);
    if (fault == Fault::Read || fault == Fault::Cancel)
        QCOMPARE(files.reads, fault == Fault::Read ? 4 : 3); // none after
    if (fault == Fault::Write)
        QCOMPARE(files.writes, 6); // none after
    if (fault != Fault::None)
        return;
    EncodingStats whole;
    QCOMPARE(files.written, MorseEncoder::encodeAll(files.input, &whole));
    QCOMPARE(result.stats.characters, whole.characters);
    QCOMPARE(result.stats.lines, whole.lines);
    QCOMPARE(result.stats.unknownCharacters, whole.unknownCharacters);
    QCOMPARE(result.bytesRead, std::uint64_t(files.input.size()));
    QCOMPARE(result.bytesWritten, std::uint64_t(files.written.size()));
    QCOMPARE(result.outputPath, std::string("/where/in.txt.morse"));
}

QTEST_GUILESS_MAIN(TestPipeline)
#include "tst_pipeline.moc"
