// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The Morse encoding core: the code table, gaps and line breaks, characters
// with no code, invalid UTF-8, and that cutting the input into pieces anywhere
// changes nothing. The pieces as the file reader makes, encodes and joins them
// are checked through encodeFile itself, in tst_encode_file.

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
    void sharingRule();
    void codesAnywhereInUnicode_data();
    void codesAnywhereInUnicode();
    void unknownCharactersAreCountedAndPlaced();
    void manyDistinctUnknownStayBounded();
    void piecesChangeNothing_data();
    void piecesChangeNothing();
    void agreesWithThePlainReading();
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
    // A byte order mark at the start is no character at all.
    if (input.startsWith("\xEF\xBB\xBF"))
        QCOMPARE(stats.characters, std::uint64_t(input.size() - 3));
}

void TestMorse::everyTableEntry()
{
    // Each code is dots and dashes, and shared only as the rule of
    // morse_cases.h allows. Each entry encodes in both its cases, alone and
    // among others.
    for (const MorseEntry &entry : morseTable()) {
        const QString code = QString::fromLatin1(entry.code);
        QVERIFY(!code.isEmpty());
        QVERIFY(code.count(QLatin1Char('.')) + code.count(QLatin1Char('-')) == code.size());
        const QString text = QString::fromUcs4(&entry.character, 1);
        for (const QString &form : {text.toUpper(), text.toLower()}) {
            QVERIFY2(encode(form.toUtf8()) == code, qPrintable(form));
            const QString among = QStringLiteral("E") + form + QStringLiteral("E");
            QVERIFY2(encode(among.toUtf8()) == QStringLiteral(". ") + code + QStringLiteral(" ."), qPrintable(among));
        }
    }
    for (const auto &[code, characters] : cases::codesSharedAgainstTheRule(morseTable())) {
        QFAIL(qPrintable(QStringLiteral("%1 is shared by %2, characters heard apart")
                             .arg(QString::fromStdString(code),
                                  QString::fromUcs4(characters.data(), qsizetype(characters.size())))));
    }
}

void TestMorse::sharingRule()
{
    // The rule itself, on tables of its cases.
    const auto broken = [](std::vector<MorseEntry> table) { return !cases::codesSharedAgainstTheRule(table).empty(); };
    QVERIFY(!broken({{U'\u00C4', ".-.-"}, {U'\u00E4', ".-.-"}, {U'A', ".-"}}));
    QVERIFY(!broken({{U'\u00D7', "-..-"}, {U'X', "-..-"}}));
    QVERIFY(broken({{U'A', ".-"}, {U'B', ".-"}}));
    QVERIFY(broken({{U'\u00D7', "-..-"}, {U'Y', "-..-"}}));
    QVERIFY(broken({{U'1', ".----"}, {U'\u00B9', ".----"}}));
}

void TestMorse::codesAnywhereInUnicode_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("morse");
    QTest::addColumn<int>("unknown");

    // With the rows codesAnywhereInUnicode adds to the standard table.
    QTest::addRow("two bytes, Cyrillic") << QByteArray("\xD0\x96") << QStringLiteral("...-") << 0;
    QTest::addRow("the last of Latin-1") << QByteArray("\xC3\xBF") << QStringLiteral("-.--.") << 0;
    QTest::addRow("the first past Latin-1") << QByteArray("\xC4\x80") << QStringLiteral(".-.-") << 0;
    QTest::addRow("three bytes") << QByteArray("\xE3\x81\x82") << QStringLiteral("--.--") << 0;
    QTest::addRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("...---...") << 0;
    QTest::addRow("among others") << QByteArray("SOS \xD0\x96\xE3\x81\x82 e\xC3\xA9")
                                  << QStringLiteral("... --- ... / ...- --.-- / . ..-..") << 0;
    QTest::addRow("between codes, none") << QByteArray("a\xD4\x80"
                                                       "a")
                                         << QStringLiteral(".- .-") << 1;
    QTest::addRow("past the last, none") << QByteArray("\xF0\x9F\x98\x81") << QString() << 1;
}

void TestMorse::codesAnywhereInUnicode()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, morse);
    QFETCH(int, unknown);

    // A table with codes beyond U+00FF: each is found, whole and with its
    // bytes in separate pieces, and the characters between them have none.
    static const NonAsciiCodes codes = [] {
        std::vector<MorseEntry> table = morseTable();
        table.insert(table.end(),
                     {{U'\u0416', "...-"},
                      {U'\u00FF', "-.--."},
                      {U'\u0100', ".-.-"},
                      {U'\u3042', "--.--"},
                      {U'\U0001F600', "...---..."}});
        return NonAsciiCodes(table);
    }();
    const std::string text = input.toStdString();
    for (const bool byteByByte : {false, true}) {
        MorseEncoder encoder(codes);
        std::vector<char> buffer(text.size() * MorseEncoder::maxOutputPerByte + 64);
        std::size_t size = 0;
        if (byteByByte) {
            for (const char byte : text)
                size += encoder.encode({&byte, 1}, buffer.data() + size);
        } else {
            size = encoder.encode(text, buffer.data());
        }
        size += encoder.finish(buffer.data() + size);
        QCOMPARE(QString::fromLatin1(buffer.data(), qsizetype(size)), morse);
        QCOMPARE(encoder.stats().unknown, std::uint64_t(unknown));
    }
}

void TestMorse::unknownCharactersAreCountedAndPlaced()
{
    EncodingStats stats;
    encode(QByteArray("ab#\n\xC3\xBC#x\n") + QByteArray(20, '%') + "\xFF", &stats);
    QCOMPARE(stats.lines, std::uint64_t(3));
    QCOMPARE(stats.unknown, std::uint64_t(2 + 1 + 20 + 1));
    QCOMPARE(stats.encoded, std::uint64_t(3));
    QCOMPARE(stats.characters, std::uint64_t(4 + 4 + 21));
    QCOMPARE(
        stats.unknownCharacters,
        (std::vector<UnknownCharacter>{{"#", 1, 3, 2}, {"\xC3\xBC", 2, 1, 1}, {"%", 3, 1, 20}, {"\\xFF", 3, 21, 1}}));
}

void TestMorse::manyDistinctUnknownStayBounded()
{
    // Thousands of distinct characters with no code: only the first few are
    // listed, with exact counts; the rest is a total.
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
        if (c < 0x4E02)
            text += "\xE4\xB8\x80"; // U+4E00 again, twice
    }
    EncodingStats stats;
    MorseEncoder::encodeAll(text, &stats);
    QCOMPARE(stats.unknown, std::uint64_t(3002));
    QCOMPARE(stats.unknownCharacters.size(), MorseEncoder::maxListed);
    QCOMPARE(stats.unknownCharacters[0], (UnknownCharacter{"\xE4\xB8\x80", 1, 1, 3}));
    QCOMPARE(stats.unknownCharacters[1], (UnknownCharacter{"\xE4\xB8\x81", 1, 3, 1}));
    QCOMPARE(stats.unknownCharacters[9].column, std::uint64_t(12));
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
        QCOMPARE(stats.unknownCharacters, whole.unknownCharacters);
    }
    EncodingStats stats;
    QCOMPARE(encodeInPieces(text, everyByte, stats), expected);
    QCOMPARE(stats.unknownCharacters, whole.unknownCharacters);
}

void TestMorse::agreesWithThePlainReading()
{
    // Random texts of every kind of character, whole, cut at random places
    // and in joined pieces: the same Morse and counts as the rules read
    // plainly, one character at a time.
    std::mt19937 random(7);
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        const std::string text = randomText(seed, 1 + random() % 3000, seed % 2 == 0);
        EncodingStats expected;
        const std::string morse = encodePlainly(text, expected);
        std::vector<std::size_t> cuts;
        for (std::size_t at = random() % 200; at < text.size(); at += 1 + random() % 400)
            cuts.push_back(at);
        EncodingStats whole, cut, joined;
        const std::string ways[] = {MorseEncoder::encodeAll(text, &whole), encodeInPieces(text, cuts, cut),
                                    encodeJoined(text, 8 + random() % 700, joined)};
        const EncodingStats *stats[] = {&whole, &cut, &joined};
        for (std::size_t way = 0; way < 3; ++way) {
            const QByteArray context = "seed " + QByteArray::number(seed) + ", way " + QByteArray::number(way);
            QVERIFY2(ways[way] == morse, context.constData());
            QVERIFY2(stats[way]->characters == expected.characters, context.constData());
            QVERIFY2(stats[way]->encoded == expected.encoded, context.constData());
            QVERIFY2(stats[way]->unknown == expected.unknown, context.constData());
            QVERIFY2(stats[way]->lines == expected.lines, context.constData());
            QVERIFY2(stats[way]->unknownCharacters == expected.unknownCharacters, context.constData());
        }
    }
}

QTEST_GUILESS_MAIN(TestMorse)
#include "tst_morse.moc"
