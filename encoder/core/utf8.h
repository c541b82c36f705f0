// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The one UTF-8 decoder of the encoder: the encoding's hot loop, the report
// and the console text all read sequences through it.
namespace tavik::utf8 {

// How many bytes a sequence starting with a lead byte has, and the range its
// second byte must lie in (which rules out overlong forms and surrogates);
// length 0 for a byte that cannot start one.
struct Lead
{
    int length;
    unsigned char low, high;
};

constexpr Lead leadOfByte(unsigned char b)
{
    if (b < 0x80)
        return {1, 0, 0};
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

// Looked up, not branched on: text in other scripts has a lead byte for
// every character.
inline constexpr std::array<Lead, 256> leads = [] {
    std::array<Lead, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[static_cast<std::size_t>(b)] = leadOfByte(static_cast<unsigned char>(b));
    return t;
}();

inline Lead leadOf(unsigned char b)
{
    return leads[b];
}

// Whether `b` may stand at `index` (1..3) of a sequence with this lead.
inline bool fits(const Lead &lead, int index, unsigned char b)
{
    return index == 1 ? (b >= lead.low && b <= lead.high) : (b >= 0x80 && b <= 0xBF);
}

// The code point of a sequence of `length` bytes known to be valid and whole.
inline char32_t decode(const unsigned char *s, int length)
{
    switch (length) {
    case 1:
        return s[0];
    case 2:
        return (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    case 3:
        return (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    default:
        return (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) | (char32_t(s[2] & 0x3F) << 6)
            | (s[3] & 0x3F);
    }
}

// The length of the sequence at the start of `text` if it is valid and
// whole, else 0.
inline std::size_t sequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const Lead lead = leadOf(s[0]);
    if (lead.length == 0 || text.size() < static_cast<std::size_t>(lead.length))
        return 0;
    for (int i = 1; i < lead.length; ++i) {
        if (!fits(lead, i, s[i]))
            return 0;
    }
    return static_cast<std::size_t>(lead.length);
}

// The code point of the valid, whole sequence that is `text`.
inline char32_t decode(std::string_view text)
{
    return decode(reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
}

// A code point as UTF-8.
std::string encode(char32_t c);

} // namespace tavik::utf8
