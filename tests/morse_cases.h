// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

// The Morse core's cases and helpers, with no toolkit: read by tst_morse and
// by the core's check built for Windows.

#include "morse.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik::cases {

using namespace std::string_view_literals;

// Pairs input bytes with the Morse text and the count of unknown characters they should give, and
// holds further texts with no expected result, since for those only agreement between different
// cuts matters. encodeInPieces runs an input through one encoder piece by piece, then finishes it,
// and hands back the text and the stats for comparison. Nothing here checks a result; that is left
// to the including program.
struct Encoding
{
    const char *name;
    // A plain literal ends at its first NUL, so an input holding one needs the sv suffix to keep
    // its full length.
    std::string_view input;
    std::string_view morse;
    // A well-formed character counts once, the four-byte emoji as 1, but a malformed sequence
    // counts per byte: E2 82 before "A" gives 2.
    int unknown;
};

// clang-format off
inline constexpr Encoding encodings[] = {
    {"SOS", "SOS", "... --- ...", 0},
    {"PARIS", "PARIS", ".--. .- .-. .. ...", 0},
    {"mixed case", "Paris pAris", ".--. .- .-. .. ... / .--. .- .-. .. ...", 0},
    {"digits", "1234567890", ".---- ..--- ...-- ....- ..... -.... --... ---.. ----. -----", 0},
    {"punctuation", ".,:?'-/()\"=+@",
     ".-.-.- --..-- ---... ..--.. .----. -....- -..-. -.--. -.--.- .-..-. -...- .-.-. .--.-.", 0},
    {"common additions", "!&;_$", "-.-.-- .-... -.-.-. ..--.- ...-..-", 0},
    {"accented e", "\xC3\xA9\xC3\x89", "..-.. ..-..", 0},
    {"words", "A B", ".- / -...", 0},
    {"runs of blanks make one gap", "A  \t B", ".- / -...", 0},
    {"blanks at the ends make none", "  A B \t", ".- / -...", 0},
    {"line breaks kept", "A\nB\n", ".-\n-...\n", 0},
    {"CRLF becomes LF", "A B\r\nC\r\n", ".- / -...\n-.-.\n", 0},
    {"empty lines kept", "A\n\n\nB", ".-\n\n\n-...", 0},
    {"no-break space is a gap", "A\xC2\xA0" "B", ".- / -...", 0},
    {"unknown inside a word", "A#B", ".- -...", 1},
    {"unknown word leaves one gap", "A # B", ".- / -...", 1},
    {"only unknown", "#%^", "", 3},
    {"non-Latin letters", "\xD0\x96 A", ".-", 1},
    {"emoji", "A\xF0\x9F\x98\x80", ".-", 1},
    {"invalid byte", "A\xFF" "B", ".- -...", 1},
    {"truncated sequence, each byte", "\xE2\x82" "A", ".-", 2},
    {"overlong form", "\xC0\xAF", "", 2},
    {"surrogate", "\xED\xA0\x80", "", 3},
    {"cut at the end", "A\xE2\x82", ".-", 2},
    {"NUL and controls", "A\0\x07" "B"sv, ".- -...", 2},
    {"empty", "", "", 0},
    {"byte order mark at the start", "\xEF\xBB\xBF" "E", ".", 0},
    {"byte order mark later", "E\xEF\xBB\xBF" "E", ". .", 1},
    // The same checks where four bytes or more follow, read in one go.
    {"overlong after E0, more after", "\xE0\x9F\xBF A B", ".- / -...", 3},
    {"surrogate, more after", "\xED\xA0\x80 A B", ".- / -...", 3},
    {"overlong after F0, more after", "\xF0\x8F\xBF\xBF A B", ".- / -...", 4},
    {"beyond U+10FFFF, more after", "\xF4\x90\x80\x80 A B", ".- / -...", 4},
    {"lead without its continuation", "\xD0" "AB C", ".- -... / -.-.", 1},
    {"continuation byte alone", "\xD0\x96\x96\xD0\x96 A", ".-", 3},
    {"highest code points", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF A", ".-", 2},
    {"other scripts and their blanks", "\xD0\x96\xD0\x96 \xCE\xB1 \xE4\xB8\x80 A", ".-", 4},
    {"codes and blanks among other letters", "\xD0\x96\xC3\x97\xD0\x96\xC2\xA0\xC3\xB1\xE2\x80\x83\xC3\xA9 A",
     "-..- / ..-.. / .-", 3},
};
// clang-format on

// Texts that must encode the same however they are cut.
struct Text
{
    const char *name;
    std::string_view input;
};

// clang-format off
inline constexpr Text cutAnywhere[] = {
    {"multibyte and invalid", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 x\xE2\x82y \xFF\xC3 end\r\nnext # line\n"},
    {"words and lines", "the quick brown fox\n\njumps  over\tthe lazy dog. 0123!"},
    {"byte order mark", "\xEF\xBB\xBF" "a \xEF\xBB\xBF b"},
};
// clang-format on

// Encodes in pieces cut at the given places.
inline std::string encodeInPieces(std::string_view input, const std::vector<std::size_t> &cuts, EncodingStats &stats)
{
    // One encoder serves all pieces, as a cut may split a character or a CRLF.
    MorseEncoder encoder;
    std::string out;
    // No piece is longer than the input, so one buffer fits each; the 64 leaves room even when the
    // input is empty.
    std::vector<char> buffer(input.size() * MorseEncoder::maxOutputPerByte + 64);
    std::size_t from = 0;
    std::vector<std::size_t> points = cuts;
    points.push_back(input.size());
    // Cuts must ascend and stay within the input: a smaller one wraps the length, and text is
    // encoded twice. A repeated cut gives an empty piece.
    for (std::size_t to : points) {
        const std::size_t n = encoder.encode(input.substr(from, to - from), buffer.data());
        out.append(buffer.data(), n);
        from = to;
    }
    out.append(buffer.data(), encoder.finish(buffer.data()));
    // Read after finish(), since only the end shows that a sequence is incomplete.
    stats = encoder.stats();
    return out;
}

// The rules read plainly, a character at a time, with none of the encoder's
// tables, blocks or pieces: what it is compared with on random texts.
inline std::string encodePlainly(std::string_view input, EncodingStats &stats)
{
    static const std::map<char32_t, std::string> codes = [] {
        std::map<char32_t, std::string> m;
        for (const MorseEntry &entry : morseTable())
            m[entry.character] = entry.code;
        return m;
    }();
    stats = {};
    std::map<std::string, std::size_t> listed;
    std::string out;
    enum { LineStart, Letter, Word } gap = LineStart;
    std::uint64_t lineStart = 0;
    const auto *s = reinterpret_cast<const unsigned char *>(input.data());
    const std::size_t size = input.size();
    std::size_t i = 0;
    if (size >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF)
        i = 3;
    const auto unknown = [&](const std::string &text) {
        ++stats.unknown;
        if (const auto it = listed.find(text); it != listed.end()) {
            ++stats.unknownCharacters[it->second].count;
        } else if (stats.unknownCharacters.size() < MorseEncoder::maxListed) {
            listed[text] = stats.unknownCharacters.size();
            stats.unknownCharacters.push_back({text, stats.lines + 1, stats.characters - lineStart, 1});
        }
    };
    while (i < size) {
        const unsigned char b = s[i];
        ++stats.characters;
        std::size_t length = b < 0x80 ? 1
            : b >= 0xC2 && b <= 0xDF  ? 2
            : b >= 0xE0 && b <= 0xEF  ? 3
            : b >= 0xF0 && b <= 0xF4  ? 4
                                      : 0;
        const unsigned char low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = i + k < size ? s[i + k] : 0;
            if (k == 1 ? next < low || next > high : next < 0x80 || next > 0xBF)
                length = 0;
        }
        if (length == 0) {
            const char hex[] = "0123456789ABCDEF";
            unknown(std::string("\\x") + hex[b >> 4] + hex[b & 15]);
            ++i;
            continue;
        }
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = c << 6 | (s[i + k] & 0x3F);
        const std::string text(input.substr(i, length));
        i += length;
        if (c >= 'a' && c <= 'z')
            c -= 32;
        if (const auto code = codes.find(c); code != codes.end()) {
            out += gap == Letter ? " " : gap == Word ? " / " : "";
            out += code->second;
            ++stats.encoded;
            gap = Letter;
        } else if (c == '\n') {
            out += '\n';
            ++stats.lines;
            lineStart = stats.characters;
            gap = LineStart;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == 0xA0
                   || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x3000) {
            gap = gap == Letter ? Word : gap;
        } else {
            unknown(text);
        }
    }
    if (stats.characters > lineStart)
        ++stats.lines;
    return out;
}

// A random text of about `size` bytes in words of every kind the encoder
// tells apart: Latin letters, figures and signs, blanks and line breaks of
// each sort, Latin-1 with and without codes, other scripts, emoji, ASCII
// with no code, bytes that are not UTF-8 or cut sequences, byte order marks,
// and runs of many distinct characters. With `clean`, none of the last
// three: only characters that the encoder's fast ways take.
inline std::string randomText(std::uint32_t seed, std::size_t size, bool clean = false)
{
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const std::vector<std::vector<std::string_view>> words = {
        {"a", "b", "Q", "z", "E", "s", "o", "T"},
        {"0", "7", ".", ",", "?", "$", "@", "(", "\"", "'"},
        {"\xD0\xBF", "\xD1\x80", "\xD0\x96", "\xD0\xB8"},
        {"\xCE\xBA", "\xCE\xBB", "\xCF\x8C", "\xCE\xAD"},
        {"\xE4\xBD\xA0", "\xE5\xA5\xBD", "\xE4\xB8\x96", "\xE7\x95\x8C"},
        {"\xE0\xA4\xA8", "\xE0\xA4\xAE", "\xE0\xA4\xB8", "\xE0\xA5\x8D"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x8E\x89", "\xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80", "\xE2\x80\x94", "\xEF\xBF\xBD",
         "\xEF\xBB\xBF"},
        {"\xC3\xA9", "\xC3\x89", "\xC3\x97", "\xC3\xBC", "\xC3\xB1", "\xC3\xBF", "\xC2\x80", "n"},
        {"#", "%", "*", "<", std::string_view("\0", 1), "\x07", "\x7F"},
        {"\xFF", "\xC0\xAF", "\x80", "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x8F\xBF\xBF", "\xE0\x9F\xBF",
         "\xC2"},
    };
    static const std::string_view gaps[] = {" ",    " ",        "  ",           "\t",           "\n",           "\r\n",
                                            "\n\n", "\xC2\xA0", "\xE2\x80\x83", "\xE3\x80\x80", "\xE2\x80\xAF", "",
                                            " \n ", "\v\f"};
    std::string text;
    if (pick(8) == 0)
        text += "\xEF\xBB\xBF";
    while (text.size() < size) {
        std::size_t kind = pick(words.size() + 1);
        if (clean && kind >= 8)
            kind = pick(8);
        const std::size_t letters = 1 + pick(12);
        for (std::size_t k = 0; k < letters; ++k) {
            if (kind == words.size()) { // many distinct characters
                char32_t c = 0x100 + static_cast<char32_t>(pick(0xFF00));
                if (c >= 0xD800 && c <= 0xDFFF)
                    c = 0x4E00;
                text += static_cast<char>(c < 0x800 ? 0xC0 | (c >> 6) : 0xE0 | (c >> 12));
                if (c >= 0x800)
                    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                text += words[kind][pick(words[kind].size())];
            }
        }
        text += gaps[pick(std::size(gaps))];
    }
    return text;
}

// Encodes in pieces of `pieceSize` bytes (8 at least), each on an encoder
// of its own, joined as the file pipeline joins them.
inline std::string encodeJoined(std::string_view input, std::size_t pieceSize, EncodingStats &stats)
{
    PieceJoiner joiner;
    EncodedPiece piece;
    std::string out;
    for (std::size_t from = 0; from < input.size();) {
        std::string_view part = input.substr(from, pieceSize);
        if (from + part.size() < input.size())
            part = part.substr(0, cutPoint(part));
        encodePiece(part, piece, from == 0, joiner.fullList().get());
        std::size_t skip = 0;
        out += joiner.join(piece, part, skip);
        out.append(piece.buffer.get() + skip, piece.size - skip);
        from += part.size();
    }
    stats = joiner.finish();
    return out;
}

// Which characters may share a code, and why: a code names one character to
// the ear, which hears no case, so one letter's two cases share it; and the
// Recommendation sends a few signs as the letter they look like (the
// multiplication sign as x). Any other sharing makes two characters one.
inline constexpr std::pair<char32_t, char32_t> signsSentAsLetters[] = {{U'\u00D7', U'X'}};

// A Latin-1 letter's upper case; any other character is itself.
constexpr char32_t upperCase(char32_t c)
{
    const bool lowerLetter = (c >= U'a' && c <= U'z') || (c >= U'\u00E0' && c <= U'\u00FE' && c != U'\u00F7');
    return lowerLetter ? c - 0x20 : c;
}

// What a character is heard as: a letter in either case, or a sign as its letter.
constexpr char32_t heardAs(char32_t c)
{
    for (const auto &[sign, letter] : signsSentAsLetters) {
        if (c == sign)
            return letter;
    }
    return upperCase(c);
}

// The codes of a table that two characters heard apart share, each with
// those characters (UTF-32): empty when the table keeps the rule above.
inline std::map<std::string, std::u32string> codesSharedAgainstTheRule(const std::vector<MorseEntry> &table)
{
    std::map<std::string, std::u32string> sharers;
    for (const MorseEntry &entry : table)
        sharers[entry.code] += entry.character;
    std::map<std::string, std::u32string> broken;
    for (const auto &[code, characters] : sharers) {
        for (const char32_t c : characters) {
            if (heardAs(c) != heardAs(characters.front()))
                broken[code] = characters;
        }
    }
    return broken;
}

} // namespace tavik::cases
