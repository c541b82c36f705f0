// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The Morse core as built for Windows, with no toolkit: the same cases as on
// Linux (the table of texts, each code, cutting anywhere).

#include "check.h"
#include "morse.h"
#include "morse_cases.h"

using namespace tavik;
using namespace tavik::cases;

namespace {

// Writes each line break as a backslash and an n, so that a check's message stays on one line;
// other bytes pass unchanged.
std::string printable(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

} // namespace

int main()
{
    for (const Encoding &c : encodings) {
        EncodingStats stats;
        const std::string morse = MorseEncoder::encodeAll(c.input, &stats);
        // A byte order mark at the start is no character at all.
        const bool bom = c.input.substr(0, 3) == "\xEF\xBB\xBF";
        // The count compares characters with bytes, so a case that starts with the mark may hold
        // only ASCII after it: a two-byte letter there would make size() - 3 one too large.
        check::that(morse == c.morse && stats.unknown == std::uint64_t(c.unknown)
                        && (!bom || stats.characters == c.input.size() - 3),
                    std::string("encodes ") + c.name + ": [" + printable(morse) + "], " + std::to_string(stats.unknown)
                        + " unknown");
    }

    bool entriesEncode = true;
    for (const MorseEntry &entry : morseTable()) {
        char32_t c = entry.character;
        std::string utf8;
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            // Two bytes reach only to U+07FF; a table entry above that would need a longer form
            // here. U+00C9, for example, gives 0xC3 (0xC0 | 3), then 0x89 (0x80 | 9).
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        entriesEncode = entriesEncode && MorseEncoder::encodeAll(utf8) == entry.code;
        // A letter in lower case too.
        if (c >= U'A' && c <= U'Z')
            entriesEncode = entriesEncode && MorseEncoder::encodeAll(std::string(1, char(c + 32))) == entry.code;
    }
    check::that(entriesEncode, "every table entry encodes to its code, a letter in both cases");
    const auto broken = codesSharedAgainstTheRule(morseTable());
    // The message names only the first code at fault, and begin() is read only when there is one.
    check::that(broken.empty(),
                "no code shared by characters heard apart"
                    + (broken.empty() ? std::string() : ": " + broken.begin()->first));

    for (const Text &c : cutAnywhere) {
        EncodingStats whole;
        // The text encoded without a cut is the reference for every cut below.
        const std::string expected = encodeInPieces(c.input, {}, whole);
        bool same = true;
        std::vector<std::size_t> everyByte;
        // Cuts fall between bytes, not characters: a two-byte letter alone is cut at 0, 1 and 2,
        // and 1 splits it. Both ends are included, so an empty text still gets one cut.
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
            everyByte.push_back(cut);
            EncodingStats stats;
            same = same && encodeInPieces(c.input, {cut}, stats) == expected && stats.unknown == whole.unknown
                && stats.characters == whole.characters && stats.lines == whole.lines
                && stats.unknownCharacters == whole.unknownCharacters;
        }
        // All the cuts at once: a three-byte character is now spread over three pieces, which no
        // single cut can do.
        EncodingStats stats;
        same = same && encodeInPieces(c.input, everyByte, stats) == expected
            && stats.unknownCharacters == whole.unknownCharacters;
        check::that(same, std::string("a cut anywhere changes nothing: ") + c.name);
    }

    return check::summary();
}
