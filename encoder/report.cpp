// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "report.h"

#include <cstdio>

namespace tavik {

namespace {

// The singular is for exactly 1, so zero reads "0 lines" and one reads "1 line".
std::string count(std::uint64_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string describeCharacter(const std::string &text)
{
    // Four characters that start with \x stand for a single byte: \xFF becomes "byte 0xFF". A
    // four-byte UTF-8 character cannot match, as its first byte is at least 0xF0.
    if (text.size() == 4 && text[0] == '\\' && text[1] == 'x')
        return "byte 0x" + text.substr(2);
    // Unsigned, because where char is signed, bytes from 0x80 up would be negative and pass as
    // below 0x20.
    const auto first = static_cast<unsigned char>(text[0]);
    if (text.size() == 1 && (first < 0x20 || first == 0x7F)) {
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", first);
        return code;
    }
    // C1 controls (U+0080 to U+009F) are invisible too.
    if (text.size() == 2 && first == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
        // After the lead byte 0xC2 the second byte equals the code point: 0xC2 0x85 gives U+0085.
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned char>(text[1]));
        return code;
    }
    return "'" + text + "'";
}

std::string formatSummary(const FileResult &result)
{
    const EncodingStats &s = result.stats;
    std::string text = "Wrote " + result.outputPath + "\n";
    text += count(s.lines, "line", "lines") + ", " + count(s.characters, "character", "characters") + ": "
        + std::to_string(s.encoded) + " encoded";
    if (s.unknown == 0) {
        text += ", none without a Morse code.\n";
        return text;
    }
    text += ", " + std::to_string(s.unknown) + " without a Morse code, left out.\n";
    text += "Without a code:";
    const char *separator = " ";
    for (const auto &[character, n] : s.unknownKinds) {
        text += separator + describeCharacter(character) + " x" + std::to_string(n);
        separator = ", ";
    }
    text += "\n";
    // With 12 unknown characters and 10 places kept this reads "The first at:", with all 12 kept
    // "At:".
    text += s.firstUnknown.size() < s.unknown ? "The first at:" : "At:";
    separator = " ";
    for (const UnknownCharacter &u : s.firstUnknown) {
        text += separator + std::string("line ") + std::to_string(u.line) + " column " + std::to_string(u.column)
            + " (" + describeCharacter(u.text) + ")";
        separator = "; ";
    }
    text += "\n";
    return text;
}

// Columns are counted in bytes, and the " ..." of a cut line comes on top of maxColumns. Lines
// past maxLines are dropped without a mark.
std::string formatPreview(const std::string &morse, int maxLines, std::size_t maxColumns)
{
    std::string text;
    std::size_t pos = 0;
    for (int line = 0; line < maxLines && pos < morse.size(); ++line) {
        std::size_t end = morse.find('\n', pos);
        if (end == std::string::npos)
            end = morse.size();
        std::string piece = morse.substr(pos, end - pos);
        if (piece.size() > maxColumns)
            piece = piece.substr(0, maxColumns) + " ...";
        text += piece + "\n";
        // Past the newline, or past the end when the last line has none; both end the loop without
        // an extra empty line.
        pos = end + 1;
    }
    return text;
}

} // namespace tavik
