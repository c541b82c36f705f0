// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "morse.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace tavik {

namespace {

const std::vector<MorseEntry> table = {
    // Letters (lower case maps to these), ITU-R M.1677-1 part I, 1.1.1.
    {U'A', ".-"}, {U'B', "-..."}, {U'C', "-.-."}, {U'D', "-.."}, {U'E', "."}, {U'F', "..-."},
    {U'G', "--."}, {U'H', "...."}, {U'I', ".."}, {U'J', ".---"}, {U'K', "-.-"}, {U'L', ".-.."},
    {U'M', "--"}, {U'N', "-."}, {U'O', "---"}, {U'P', ".--."}, {U'Q', "--.-"}, {U'R', ".-."},
    {U'S', "..."}, {U'T', "-"}, {U'U', "..-"}, {U'V', "...-"}, {U'W', ".--"}, {U'X', "-..-"},
    {U'Y', "-.--"}, {U'Z', "--.."},
    // Accented e (both cases), 1.1.1.
    {U'\u00C9', "..-.."}, {U'\u00E9', "..-.."},
    // Figures, 1.1.2.
    {U'1', ".----"}, {U'2', "..---"}, {U'3', "...--"}, {U'4', "....-"}, {U'5', "....."},
    {U'6', "-...."}, {U'7', "--..."}, {U'8', "---.."}, {U'9', "----."}, {U'0', "-----"},
    // Punctuation marks and miscellaneous signs, 1.1.3.
    {U'.', ".-.-.-"}, {U',', "--..--"}, {U':', "---..."}, {U'?', "..--.."}, {U'\'', ".----."},
    {U'-', "-....-"}, {U'/', "-..-."}, {U'(', "-.--."}, {U')', "-.--.-"}, {U'"', ".-..-."},
    {U'=', "-...-"}, {U'+', ".-.-."}, {U'\u00D7', "-..-"}, {U'@', ".--.-."},
    // In wide use, though not in the Recommendation.
    {U'!', "-.-.--"}, {U'&', ".-..."}, {U';', "-.-.-."}, {U'_', "..--.-"}, {U'$', "...-..-"},
};

enum Kind : std::uint8_t { Unknown, Code, Blank, Newline };

struct AsciiEntry
{
    char code[8];
    std::uint8_t length;
    Kind kind;
};

const std::array<AsciiEntry, 128> ascii = [] {
    std::array<AsciiEntry, 128> entries{};
    for (const MorseEntry &entry : table) {
        if (entry.character < 128) {
            AsciiEntry &e = entries[entry.character];
            e.length = static_cast<std::uint8_t>(std::strlen(entry.code));
            std::memcpy(e.code, entry.code, e.length);
            e.kind = Code;
            if (entry.character >= U'A' && entry.character <= U'Z')
                entries[entry.character + 32] = e;
        }
    }
    // '\r' counts as a blank, so "\r\n" ends a line like "\n".
    for (unsigned char c : {' ', '\t', '\r', '\f', '\v'})
        entries[c].kind = Blank;
    entries['\n'].kind = Newline;
    return entries;
}();

constexpr char separators[3][4] = {{0, 0, 0, 0}, {' ', 0, 0, 0}, {' ', '/', ' ', 0}};
constexpr std::size_t separatorLength[3] = {0, 1, 3};

std::string invalidByteText(unsigned char byte)
{
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

std::string utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// How many bytes a sequence starting with `lead` has, and the range its
// second byte must lie in (which rules out overlong forms and surrogates);
// 0 for a byte that cannot start one.
struct Lead
{
    int length;
    unsigned char low, high;
};

Lead leadOf(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        return {3, 0x80, 0xBF};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Whether `b` may stand at `index` (1..3) of a sequence with this lead.
bool fits(const Lead &lead, int index, unsigned char b)
{
    return index == 1 ? (b >= lead.low && b <= lead.high) : (b >= 0x80 && b <= 0xBF);
}

char32_t decode(const unsigned char *s, int length)
{
    switch (length) {
    case 2:
        return (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    case 3:
        return (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    default:
        return (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12)
            | (char32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    }
}

} // namespace

const std::vector<MorseEntry> &morseTable()
{
    return table;
}

void MorseEncoder::unknown(std::string_view text)
{
    if (stats_.firstUnknown.size() < maxUnknownPositions)
        stats_.firstUnknown.push_back({std::string(text), stats_.lines + 1, stats_.characters - lineStart_ + 1});
    ++stats_.unknown;
    ++stats_.unknownKinds[std::string(text)];
    ++stats_.characters;
}

std::size_t MorseEncoder::emitCode(std::string_view code, char *out)
{
    const auto g = static_cast<std::size_t>(gap_);
    std::memcpy(out, separators[g], separatorLength[g]);
    std::memcpy(out + separatorLength[g], code.data(), code.size());
    gap_ = Gap::Letter;
    ++stats_.encoded;
    ++stats_.characters;
    return separatorLength[g] + code.size();
}

std::size_t MorseEncoder::nonAscii(char32_t c, char *out)
{
    for (const MorseEntry &entry : table) {
        if (entry.character == c)
            return emitCode(entry.code, out);
    }
    // Other blanks: no-break space and the like separate words too.
    if (c == 0x00A0 || c == 0x2007 || c == 0x202F || (c >= 0x2000 && c <= 0x200A) || c == 0x3000) {
        if (gap_ == Gap::Letter)
            gap_ = Gap::Word;
        ++stats_.characters;
        return 0;
    }
    unknown(utf8(c));
    return 0;
}

std::size_t MorseEncoder::decodeMultibyte(const unsigned char *&p, const unsigned char *end, char *out)
{
    const Lead lead = leadOf(*p);
    if (lead.length == 0) {
        unknown(invalidByteText(*p++));
        return 0;
    }
    int have = 1;
    while (have < lead.length && p + have < end && fits(lead, have, p[have]))
        ++have;
    if (have == lead.length) {
        const char32_t c = decode(p, lead.length);
        p += lead.length;
        return nonAscii(c, out);
    }
    if (p + have == end) {
        // Cut at the end of this piece: keep it for the next.
        std::memcpy(partial_, p, static_cast<std::size_t>(have));
        partialLength_ = have;
        partialNeeded_ = lead.length;
        p = end;
        return 0;
    }
    // Not a valid sequence: the lead byte has no code; the rest is read anew.
    unknown(invalidByteText(*p++));
    return 0;
}

std::size_t MorseEncoder::encode(std::string_view input, char *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(input.data());
    const auto *end = p + input.size();
    char *const start = out;

    // Finish a sequence that the previous piece cut short.
    while (partialLength_ > 0 && p < end) {
        const Lead lead = leadOf(partial_[0]);
        if (fits(lead, partialLength_, *p)) {
            partial_[partialLength_++] = *p++;
            if (partialLength_ == partialNeeded_) {
                partialLength_ = 0;
                out += nonAscii(decode(partial_, partialNeeded_), out);
            }
        } else {
            // The lead is invalid; what followed it is read again as input.
            unsigned char rest[4];
            const int restLength = partialLength_ - 1;
            std::memcpy(rest, partial_ + 1, static_cast<std::size_t>(restLength));
            partialLength_ = 0;
            unknown(invalidByteText(partial_[0]));
            out += encode({reinterpret_cast<const char *>(rest), static_cast<std::size_t>(restLength)}, out);
        }
    }

    std::uint64_t characters = stats_.characters, encoded = stats_.encoded;
    auto g = static_cast<std::size_t>(gap_);
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            const AsciiEntry &e = ascii[c];
            if (e.kind == Code) {
                // Fixed-size copies: the buffer has room to spare for them.
                std::memcpy(out, separators[g], 4);
                out += separatorLength[g];
                std::memcpy(out, e.code, 8);
                out += e.length;
                g = static_cast<std::size_t>(Gap::Letter);
                ++encoded;
                ++characters;
                ++p;
                continue;
            }
            if (e.kind == Blank) {
                if (g == static_cast<std::size_t>(Gap::Letter))
                    g = static_cast<std::size_t>(Gap::Word);
                ++characters;
                ++p;
                continue;
            }
            if (e.kind == Newline) {
                *out++ = '\n';
                g = static_cast<std::size_t>(Gap::LineStart);
                ++characters;
                ++stats_.lines;
                lineStart_ = characters;
                ++p;
                continue;
            }
        }
        // The slow path: a character with no code, or one of several bytes.
        stats_.characters = characters;
        stats_.encoded = encoded;
        gap_ = static_cast<Gap>(g);
        if (c < 0x80) {
            unknown(std::string_view(reinterpret_cast<const char *>(p), 1));
            ++p;
        } else {
            out += decodeMultibyte(p, end, out);
        }
        characters = stats_.characters;
        encoded = stats_.encoded;
        g = static_cast<std::size_t>(gap_);
    }
    stats_.characters = characters;
    stats_.encoded = encoded;
    gap_ = static_cast<Gap>(g);
    return static_cast<std::size_t>(out - start);
}

std::size_t MorseEncoder::finish(char *out)
{
    std::size_t written = 0;
    if (partialLength_ > 0) {
        unsigned char rest[4];
        const int restLength = partialLength_ - 1;
        std::memcpy(rest, partial_ + 1, static_cast<std::size_t>(restLength));
        partialLength_ = 0;
        unknown(invalidByteText(partial_[0]));
        written = encode({reinterpret_cast<const char *>(rest), static_cast<std::size_t>(restLength)}, out);
        written += finish(out + written);
        return written;
    }
    if (stats_.characters > lineStart_) {
        ++stats_.lines;
        lineStart_ = stats_.characters;
    }
    return written;
}

std::string MorseEncoder::encodeAll(std::string_view input, EncodingStats *stats)
{
    MorseEncoder encoder;
    std::string out(input.size() * maxOutputPerByte + 32, '\0');
    std::size_t length = encoder.encode(input, out.data());
    length += encoder.finish(out.data() + length);
    out.resize(length);
    if (stats)
        *stats = encoder.stats();
    return out;
}

} // namespace tavik
