// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "report.h"

#include "utf8.h"

#include <iterator>

namespace tavik {

namespace {

std::string plural(std::uint64_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Characters that show nothing of their own or change how the text around
// them is shown: controls, format characters (bidirectional marks and
// overrides, zero-width ones, the byte order mark, the soft hyphen), the line
// and paragraph separators, variation selectors and tags. Quoted, they would
// show as '' or reorder the rest of the line.
bool isInvisible(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD
        || c == 0x70F || c == 0x8E2 || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)
        || c == 0x110BD || c == 0x110CD || (c >= 0x13430 && c <= 0x1343F) || (c >= 0x1BCA0 && c <= 0x1BCA3)
        || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

std::string place(const UnknownCharacter &u)
{
    return "line " + std::to_string(u.line) + " column " + std::to_string(u.column);
}

} // namespace

std::string describeCharacter(const std::string &text)
{
    if (text.size() == 4 && text[0] == '\\' && text[1] == 'x')
        return "byte 0x" + text.substr(2);
    const char32_t c = utf8::decode(text);
    if (isInvisible(c)) {
        return "U+" + hexadecimal(c, 4);
    }
    return "'" + text + "'";
}

std::string shownName(std::string_view name)
{
    std::string shown;
    shown.reserve(name.size());
    while (!name.empty()) {
        const std::size_t length = utf8::sequenceLength(name);
        if (length == 0) {
            shown += "\\x" + hexadecimal(static_cast<unsigned char>(name[0]), 2);
            name.remove_prefix(1);
            continue;
        }
        const std::string character(name.substr(0, length));
        name.remove_prefix(length);
        const char32_t c = utf8::decode(character);
        if (!isInvisible(c)) {
            shown += character;
            continue;
        }
        static constexpr char named[] = "abtnvfr";
        if (c >= 0x07 && c <= 0x0D) {
            shown += {'\\', named[c - 0x07]};
        } else if (c == 0x1B) {
            shown += "\\e";
        } else {
            shown += "<U+" + hexadecimal(c, 4) + ">";
        }
    }
    return shown;
}

std::string notATextFile(std::string_view name, NotText what)
{
    // Appended piece by piece: GCC 12 takes "\"" + a string for an overlapping copy.
    std::string text(1, '"');
    text += shownName(name);
    text += "\" is a ";
    text += what == NotText::Folder ? "folder" : "device";
    text += ", not a text file";
    return text;
}

std::string formatSummary(const FileResult &result)
{
    const EncodingStats &s = result.stats;
    std::string text = "Wrote " + shownName(result.outputPath) + "\n";
    text += plural(s.lines, "line", "lines") + ", " + plural(s.characters, "character", "characters") + ": "
        + std::to_string(s.encoded) + " encoded";
    if (s.unknown == 0) {
        text += ", none without a Morse code.\n";
        return text;
    }
    text += ", " + std::to_string(s.unknown) + " without a Morse code, left out.\n";
    // The first few distinct characters, each with how often and where it
    // first stands, then how many more: the report stays short however
    // varied the text.
    text += "Without a code:";
    const char *separator = " ";
    std::uint64_t listed = 0;
    for (const UnknownCharacter &u : s.unknownCharacters) {
        text += separator + describeCharacter(u.text) + " x" + std::to_string(u.count)
            + (u.count == 1 ? " (at " : " (first at ") + place(u) + ")";
        separator = ", ";
        listed += u.count;
    }
    if (listed < s.unknown)
        text += ", and " + std::to_string(s.unknown - listed) + " more of other characters";
    text += "\n";
    return text;
}

std::string formatAmountRead(std::uint64_t bytes)
{
    const std::string digits = std::to_string(bytes);
    std::string text = "Read ";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    text += bytes == 1 ? " byte" : " bytes";
    // In tenths of the unit, rounded, with whole numbers only: the figure
    // must not follow the user's locale, which would write 1,2 for 1.2.
    static constexpr const char *units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    std::uint64_t tenth = 100; // a tenth of the unit, in bytes
    for (const char *unit : units) {
        if (bytes < 1000)
            break;
        const std::uint64_t tenths = bytes / tenth + (bytes % tenth >= tenth / 2 ? 1 : 0);
        if (tenths < 10000 || unit == units[std::size(units) - 1]) {
            text += " (" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + unit + ")";
            break;
        }
        tenth *= 1000;
    }
    return text + " so far";
}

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
        pos = end + 1;
    }
    return text;
}

} // namespace tavik
