// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The Morse encoding core: the code table, gaps and line breaks, characters
// with no code, invalid UTF-8, and that cutting the input into pieces anywhere
// changes nothing. The pieces as the file reader makes, encodes and joins them
// are checked through encodeFile itself, in tst_encode_file.

#include "morse.h"

#include <QtTest>

using namespace tavik;

namespace {

QString encode(const QByteArray &input, EncodingStats *stats = nullptr)
{
    return QString::fromStdString(MorseEncoder::encodeAll({input.constData(), std::size_t(input.size())}, stats));
}

// Encodes in pieces cut at the given places.
std::string encodeInPieces(const std::string &input, const std::vector<std::size_t> &cuts, EncodingStats &stats)
{
    MorseEncoder encoder;
    std::string out;
    std::vector<char> buffer(input.size() * MorseEncoder::maxOutputPerByte + 64);
    std::size_t from = 0;
    std::vector<std::size_t> points = cuts;
    points.push_back(input.size());
    for (std::size_t to : points) {
        const std::size_t n = encoder.encode(std::string_view(input).substr(from, to - from), buffer.data());
        out.append(buffer.data(), n);
        from = to;
    }
    out.append(buffer.data(), encoder.finish(buffer.data()));
    stats = encoder.stats();
    return out;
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
    void manyDistinctUnknownStayBounded();
    void piecesChangeNothing_data();
    void piecesChangeNothing();
};

void TestMorse::encodes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("morse");
    QTest::addColumn<int>("unknown");

    // clang-format off
    QTest::addRow("SOS") << QByteArray("SOS") << "... --- ..." << 0;
    QTest::addRow("PARIS") << QByteArray("PARIS") << ".--. .- .-. .. ..." << 0;
    QTest::addRow("mixed case") << QByteArray("Paris pAris") << ".--. .- .-. .. ... / .--. .- .-. .. ..." << 0;
    QTest::addRow("digits") << QByteArray("1234567890")
                            << ".---- ..--- ...-- ....- ..... -.... --... ---.. ----. -----" << 0;
    QTest::addRow("punctuation") << QByteArray(".,:?'-/()\"=+@")
        << ".-.-.- --..-- ---... ..--.. .----. -....- -..-. -.--. -.--.- .-..-. -...- .-.-. .--.-." << 0;
    QTest::addRow("common additions") << QByteArray("!&;_$") << "-.-.-- .-... -.-.-. ..--.- ...-..-" << 0;
    QTest::addRow("accented e") << QByteArray("\xC3\xA9\xC3\x89") << "..-.. ..-.." << 0;
    QTest::addRow("words") << QByteArray("A B") << ".- / -..." << 0;
    QTest::addRow("runs of blanks make one gap") << QByteArray("A  \t B") << ".- / -..." << 0;
    QTest::addRow("blanks at the ends make none") << QByteArray("  A B \t") << ".- / -..." << 0;
    QTest::addRow("line breaks kept") << QByteArray("A\nB\n") << ".-\n-...\n" << 0;
    QTest::addRow("CRLF becomes LF") << QByteArray("A B\r\nC\r\n") << ".- / -...\n-.-.\n" << 0;
    QTest::addRow("empty lines kept") << QByteArray("A\n\n\nB") << ".-\n\n\n-..." << 0;
    QTest::addRow("no-break space is a gap") << QByteArray("A\xC2\xA0" "B") << ".- / -..." << 0;
    QTest::addRow("unknown inside a word") << QByteArray("A#B") << ".- -..." << 1;
    QTest::addRow("unknown word leaves one gap") << QByteArray("A # B") << ".- / -..." << 1;
    QTest::addRow("only unknown") << QByteArray("#%^") << "" << 3;
    QTest::addRow("non-Latin letters") << QByteArray("\xD0\x96 A") << ".-" << 1;
    QTest::addRow("emoji") << QByteArray("A\xF0\x9F\x98\x80") << ".-" << 1;
    QTest::addRow("invalid byte") << QByteArray("A\xFF" "B") << ".- -..." << 1;
    QTest::addRow("truncated sequence, each byte") << QByteArray("\xE2\x82" "A") << ".-" << 2;
    QTest::addRow("overlong form") << QByteArray("\xC0\xAF") << "" << 2;
    QTest::addRow("surrogate") << QByteArray("\xED\xA0\x80") << "" << 3;
    QTest::addRow("cut at the end") << QByteArray("A\xE2\x82") << ".-" << 2;
    QTest::addRow("NUL and controls") << QByteArray("A\0\x07" "B", 4) << ".- -..." << 2;
    QTest::addRow("empty") << QByteArray() << "" << 0;
    QTest::addRow("byte order mark at the start") << QByteArray("\xEF\xBB\xBF" "E") << "." << 0;
    QTest::addRow("byte order mark later") << QByteArray("E\xEF\xBB\xBF" "E") << ". ." << 1;
    // clang-format on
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
    QCOMPARE(stats.unknownCharacters,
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
    QTest::addRow("multibyte and invalid")
        << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 x\xE2\x82y \xFF\xC3 end\r\nnext # line\n");
    QTest::addRow("words and lines") << QByteArray("the quick brown fox\n\njumps  over\tthe lazy dog. 0123!");
    QTest::addRow("byte order mark") << QByteArray("\xEF\xBB\xBF" "a \xEF\xBB\xBF b");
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


QTEST_GUILESS_MAIN(TestMorse)
#include "tst_morse.moc"
