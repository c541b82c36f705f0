// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The Morse encoding core: the code table, gaps and line breaks, characters
// with no code, invalid UTF-8, and that cutting the input into pieces anywhere
// changes nothing.

#include "morse.h"
#include "morse_cases.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::cases;

namespace {

QString encode(const QByteArray &input, EncodingStats *stats = nullptr)
{
    return QString::fromStdString(MorseEncoder::encodeAll({input.constData(), std::size_t(input.size())}, stats));
}

} // namespace

class TestMorse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodes_data();
    void encodes();
    void everyTableEntry();
    void unknownCharactersAreCountedAndPlaced();
    void piecesChangeNothing_data();
    void piecesChangeNothing();
    void joinedPiecesChangeNothing_data();
    void joinedPiecesChangeNothing();
};

void TestMorse::encodes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("morse");
    QTest::addColumn<int>("unknown");

    for (const Encoding &c : encodings) {
        QTest::addRow("%s", c.name) << QByteArray(c.input.data(), qsizetype(c.input.size()))
                                    << QString::fromUtf8(c.morse.data(), qsizetype(c.morse.size())) << c.unknown;
    }
}

void TestMorse::encodes()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, morse);
    QFETCH(int, unknown);

    EncodingStats stats;
    QCOMPARE(encode(input, &stats), morse);
    QCOMPARE(stats.unknown, std::uint64_t(unknown));
    QCOMPARE(stats.characters - stats.unknown >= stats.encoded, true);
}

void TestMorse::everyTableEntry()
{
    // Each code is dots and dashes, and no two characters share one except the
    // two cases of e-acute, and x with the multiplication sign.
    QMap<QString, QList<uint>> byCode;
    for (const MorseEntry &entry : morseTable()) {
        const QString code = QString::fromLatin1(entry.code);
        QVERIFY(!code.isEmpty());
        QVERIFY(code.count(QLatin1Char('.')) + code.count(QLatin1Char('-')) == code.size());
        byCode[code] << uint(entry.character);
        const QString text = QString::fromUcs4(&entry.character, 1);
        QCOMPARE(encode(text.toUtf8()), code);
    }
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it) {
        if (it.value().size() > 1)
            QVERIFY2(it.key() == QLatin1String("..-..") || it.key() == QLatin1String("-..-"), qPrintable(it.key()));
    }
    QCOMPARE(morseTable().size(), std::size_t(26 + 2 + 10 + 14 + 5));
}

void TestMorse::unknownCharactersAreCountedAndPlaced()
{
    EncodingStats stats;
    encode(QByteArray("ab#\n\xC3\xBC#x\n") + QByteArray(20, '%') + "\xFF", &stats);
    QCOMPARE(stats.lines, std::uint64_t(3));
    QCOMPARE(stats.unknown, std::uint64_t(2 + 1 + 20 + 1));
    QCOMPARE(stats.encoded, std::uint64_t(3));
    QCOMPARE(stats.characters, std::uint64_t(4 + 4 + 21));
    QCOMPARE(stats.unknownKinds.at("#"), std::uint64_t(2));
    QCOMPARE(stats.unknownKinds.at("\xC3\xBC"), std::uint64_t(1));
    QCOMPARE(stats.unknownKinds.at("%"), std::uint64_t(20));
    QCOMPARE(stats.unknownKinds.at("\\xFF"), std::uint64_t(1));
    QCOMPARE(stats.firstUnknown.size(), MorseEncoder::maxUnknownPositions);
    QCOMPARE(stats.firstUnknown[0], (UnknownCharacter{"#", 1, 3}));
    QCOMPARE(stats.firstUnknown[1], (UnknownCharacter{"\xC3\xBC", 2, 1}));
    QCOMPARE(stats.firstUnknown[2], (UnknownCharacter{"#", 2, 2}));
    QCOMPARE(stats.firstUnknown[3], (UnknownCharacter{"%", 3, 1}));
}

void TestMorse::piecesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("input");
    for (const Text &c : cutAnywhere)
        QTest::addRow("%s", c.name) << QByteArray(c.input.data(), qsizetype(c.input.size()));
}

void TestMorse::piecesChangeNothing()
{
    QFETCH(QByteArray, input);
    const std::string text = input.toStdString();
    EncodingStats whole;
    const std::string expected = encodeInPieces(text, {}, whole);

    // Every single cut, and cuts at every byte.
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        everyByte.push_back(cut);
        EncodingStats stats;
        QCOMPARE(encodeInPieces(text, {cut}, stats), expected);
        QCOMPARE(stats.unknown, whole.unknown);
        QCOMPARE(stats.characters, whole.characters);
        QCOMPARE(stats.lines, whole.lines);
        QCOMPARE(stats.firstUnknown, whole.firstUnknown);
    }
    EncodingStats stats;
    QCOMPARE(encodeInPieces(text, everyByte, stats), expected);
    QCOMPARE(stats.unknownKinds, whole.unknownKinds);
}

void TestMorse::joinedPiecesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("input");
    for (const Text &c : joinedPieces)
        QTest::addRow("%s", c.name) << QByteArray(c.input.data(), qsizetype(c.input.size()));
}

void TestMorse::joinedPiecesChangeNothing()
{
    QFETCH(QByteArray, input);
    const std::string text = input.toStdString();
    EncodingStats whole;
    const std::string expected = MorseEncoder::encodeAll(text, &whole);
    for (std::size_t size : readSizes) {
        EncodingStats stats;
        QCOMPARE(QString::fromStdString(encodeInJoinedPieces(text, size, stats)), QString::fromStdString(expected));
        QCOMPARE(stats.characters, whole.characters);
        QCOMPARE(stats.encoded, whole.encoded);
        QCOMPARE(stats.unknown, whole.unknown);
        QCOMPARE(stats.lines, whole.lines);
        QCOMPARE(stats.unknownKinds, whole.unknownKinds);
        QCOMPARE(stats.firstUnknown, whole.firstUnknown);
    }
}

QTEST_GUILESS_MAIN(TestMorse)
#include "tst_morse.moc"
