// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The Morse encoding core: the code table, gaps and line breaks, characters
// with no code, invalid UTF-8, and that cutting the input into pieces anywhere
// changes nothing.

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

// Reads `input` as the file reader does, `size` bytes at a time, cuts each read
// where cutPoint says, encodes the pieces on their own and joins them.
std::string encodeInJoinedPieces(const std::string &input, std::size_t size, EncodingStats &stats)
{
    PieceJoiner joiner;
    std::string out, pending;
    EncodedPiece piece;
    std::size_t pos = 0;
    while (pos < input.size() || !pending.empty()) {
        pending += input.substr(pos, size);
        pos = std::min(input.size(), pos + size);
        const bool last = pos == input.size();
        const std::size_t cut = last ? pending.size() : cutPoint(pending);
        encodePiece(std::string_view(pending).substr(0, cut), piece);
        std::size_t skip = 0;
        out += joiner.join(piece, skip);
        out.append(piece.buffer.get() + skip, piece.size - skip);
        pending.erase(0, cut);
        if (last && pending.empty())
            break;
    }
    stats = joiner.finish();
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
    QTest::addRow("multibyte and invalid")
        << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 x\xE2\x82y \xFF\xC3 end\r\nnext # line\n");
    QTest::addRow("words and lines") << QByteArray("the quick brown fox\n\njumps  over\tthe lazy dog. 0123!");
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
    QTest::addRow("multibyte and invalid")
        << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 x\xE2\x82y \xFF\xC3 end\r\nnext # line\n");
    QTest::addRow("gaps across pieces") << QByteArray("ab  cd\t\t ef # gh\n\n  ij#kl \xC2\xA0 mn\n op");
    QTest::addRow("continuation bytes only") << QByteArray("\x80\x81\x82\x83\x84\x85\x86\x87\x88 a");
    QTest::addRow("unknown first on lines") << QByteArray("#a\n%b\n^c ~~~ d\n\xE2\x82\xAC");
    QTest::addRow("no final line break") << QByteArray("sos sos");
}

void TestMorse::joinedPiecesChangeNothing()
{
    QFETCH(QByteArray, input);
    const std::string text = input.toStdString();
    EncodingStats whole;
    const std::string expected = MorseEncoder::encodeAll(text, &whole);
    static constexpr std::size_t sizes[] = {1, 2, 3, 4, 5, 7, 11, 64};
    for (const std::size_t size : sizes) {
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
