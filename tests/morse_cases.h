// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

// The Morse core's cases and helpers, with no toolkit: read by tst_morse and
// by the core's check built for Windows.

#include "morse.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik::cases {

using namespace std::string_view_literals;

struct Encoding
{
    const char *name;
    std::string_view input;
    std::string_view morse;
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
    MorseEncoder encoder;
    std::string out;
    std::vector<char> buffer(input.size() * MorseEncoder::maxOutputPerByte + 64);
    std::size_t from = 0;
    std::vector<std::size_t> points = cuts;
    points.push_back(input.size());
    for (std::size_t to : points) {
        const std::size_t n = encoder.encode(input.substr(from, to - from), buffer.data());
        out.append(buffer.data(), n);
        from = to;
    }
    out.append(buffer.data(), encoder.finish(buffer.data()));
    stats = encoder.stats();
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
