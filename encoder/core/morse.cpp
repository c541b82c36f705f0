// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "morse.h"

#include "utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

// The block loop where SSE2 is to be had (every x86-64); elsewhere, or
// built with TAVIK_BLOCKS=0, the careful way alone.
#if !defined(TAVIK_BLOCKS)
#if defined(__SSE2__)
#define TAVIK_BLOCKS 1
#else
#define TAVIK_BLOCKS 0
#endif
#endif
#if TAVIK_BLOCKS
#include <emmintrin.h>
#endif

namespace tavik {

using utf8::decode;
using utf8::fits;
using utf8::Lead;
using utf8::leadOf;

namespace {

// clang-format off
const std::vector<MorseEntry> codeTable = {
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
// clang-format on

enum ByteClass : std::uint8_t { CodeClass = 0, BlankClass = 1, NewlineClass = 2 };

// What one byte is: its code (or "\n" for a line break), the code's length
// and its class. Bytes that need more (multibyte sequences, characters with
// no code) are marked slow. 16 bytes, read in one load.
struct alignas(16) ByteEntry
{
    char code[8];
    std::uint8_t length;
    std::uint8_t byteClass;
    std::uint8_t slow;
    std::uint8_t isCode;        // 1 for a code, else 0
    std::uint8_t separatorMask; // 0xFF for a code, else 0: only a code gets a separator
    std::uint8_t shift;         // byteClass * 8, its place in nextState
    std::uint8_t unused[2];
};
static_assert(sizeof(ByteEntry) == 16);

// The separator written before a code in each gap state, as 4 bytes, and its length.
constexpr char separators[3][4] = {{0, 0, 0, 0}, {' ', 0, 0, 0}, {' ', '/', ' ', 0}};
constexpr std::uint8_t separatorLength[4] = {0, 1, 3, 0};

// The next gap state for each class and state, two bits each at
// (class * 4 + state) * 2: a code leads to a letter gap, a blank turns a letter
// gap into a word gap, a line break starts a line. Kept in a register, so the
// state's chain from byte to byte is a shift, not a load.
constexpr std::uint32_t nextState = [] {
    std::uint32_t k = 0;
    for (std::uint32_t state = 0; state < 3; ++state) {
        k |= 1u << ((CodeClass * 4 + state) * 2);
        k |= (state == 1 ? 2u : state) << ((BlankClass * 4 + state) * 2);
        // A line break leads to state 0: no bits to set.
    }
    return k;
}();

const std::array<ByteEntry, 256> &byteTable()
{
    static const std::array<ByteEntry, 256> bytes = [] {
        std::array<ByteEntry, 256> t{};
        for (ByteEntry &entry : t)
            entry.slow = 1;
        auto setCode = [&](unsigned char c, const char *code) {
            ByteEntry &entry = t[c];
            entry.length = static_cast<std::uint8_t>(std::strlen(code));
            std::memcpy(entry.code, code, entry.length);
            entry.byteClass = CodeClass;
            entry.slow = 0;
            entry.isCode = 1;
            entry.separatorMask = 0xFF;
        };
        for (const MorseEntry &entry : codeTable) {
            if (entry.character < 128) {
                setCode(static_cast<unsigned char>(entry.character), entry.code);
                if (entry.character >= U'A' && entry.character <= U'Z')
                    setCode(static_cast<unsigned char>(entry.character + 32), entry.code);
            }
        }
        // '\r' is a blank, so that "\r\n" ends a line like "\n".
        static constexpr unsigned char blanks[] = {' ', '\t', '\r', '\f', '\v'};
        for (const unsigned char c : blanks) {
            t[c] = ByteEntry{};
            t[c].byteClass = BlankClass;
            t[c].shift = BlankClass * 8;
        }
        t['\n'] = ByteEntry{};
        t['\n'].code[0] = '\n';
        t['\n'].length = 1;
        t['\n'].byteClass = NewlineClass;
        t['\n'].shift = NewlineClass * 8;
        return t;
    }();
    return bytes;
}

#if TAVIK_BLOCKS
// A code with the separator before it, for each ASCII byte and gap state
// (4 a byte, the last unused), stored whole in one go; or a line break; or
// marked slow, for ASCII with no code.
struct alignas(16) GapCode
{
    char bytes[14];
    std::uint8_t slow;
    std::uint8_t length;
};
static_assert(sizeof(GapCode) == 16);

// Made at the first use, on the heap: a static table, even one filled at
// run time, was 8 KB of the Windows program's data.
const GapCode *gapCodes()
{
    static const std::unique_ptr<GapCode[]> codes = [] {
        auto t = std::make_unique<GapCode[]>(128 * 4);
        for (std::size_t byte = 0; byte < 128; ++byte) {
            const ByteEntry &entry = byteTable()[byte];
            for (std::size_t gap = 0; gap < 3; ++gap) {
                GapCode &code = t[byte * 4 + gap];
                code.slow = entry.slow;
                const std::size_t separator = entry.isCode ? separatorLength[gap] : 0;
                std::memcpy(code.bytes, separators[gap], separator);
                std::memcpy(code.bytes + separator, entry.code, entry.length);
                code.length = static_cast<std::uint8_t>(separator + entry.length);
            }
        }
        return t;
    }();
    return codes.get();
}
#endif

std::string invalidByteText(unsigned char byte)
{
    return "\\x" + hexadecimal(byte, 2);
}

// A character with no code is known by a key: its UTF-8 bytes in a number,
// the first in the lowest byte, which the hot loop takes as they stand. A
// byte that is not UTF-8 has 0xFF, which no UTF-8 holds, above it.
constexpr std::uint32_t invalidKey = 0xFF00;

std::uint32_t keyOfBytes(const unsigned char *s, std::size_t length)
{
    std::uint32_t key = 0;
    for (std::size_t i = 0; i < length; ++i)
        key |= std::uint32_t{s[i]} << (8 * i);
    return key;
}

std::uint32_t keyOfCodePoint(char32_t c)
{
    const std::string text = utf8::encode(c);
    return keyOfBytes(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

// The text a character with no code is listed by.
std::string textOf(std::uint32_t key)
{
    if ((key & 0xFF00) == invalidKey)
        return invalidByteText(static_cast<unsigned char>(key));
    std::string text;
    const int length = std::max(leadOf(static_cast<unsigned char>(key)).length, 1);
    for (int i = 0; i < length; ++i)
        text += static_cast<char>(key >> (8 * i));
    return text;
}

// The key of a listed text: one character as UTF-8, or "\xNN".
std::uint32_t keyOf(std::string_view text)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    if (text.size() == 4 && text[0] == '\\' && text[1] == 'x')
        return invalidKey | static_cast<std::uint32_t>(std::strtoul(std::string(text.substr(2)).c_str(), nullptr, 16));
    return keyOfBytes(s, std::min<std::size_t>(text.size(), 4));
}

// What the hot loop needs to know of a lead byte: which bits of the four
// bytes from it are fixed in a valid sequence and to what, bits of which one
// at least must be set (F0's second byte is 90 to BF), which bytes are the
// character's, and whether it is a Latin-1 lead (U+0080 to U+00FF, where a
// few characters have a code). The leads of blanks and of the byte order
// mark, and bytes that lead nothing, fit no four bytes: they take the
// careful way.
struct FastLead
{
    std::uint32_t mask, fixed, any, keep, latin1;
};
constexpr std::array<FastLead, 256> fastLeads = [] {
    std::array<FastLead, 256> t{};
    for (int b = 0; b < 256; ++b) {
        FastLead &entry = t[static_cast<std::size_t>(b)];
        entry = {0, 1, 0, 0, 0}; // never fits
        const int length = utf8::leadOfByte(static_cast<unsigned char>(b)).length;
        if (length < 2 || b == 0xE2 || b == 0xE3 || b == 0xEF)
            continue;
        const std::uint32_t continuations[5] = {0, 0, 0xC000u, 0xC0'C000u, 0xC0C0'C000u};
        entry.mask = continuations[length];
        entry.fixed = continuations[length] & 0x8080'8000u;
        entry.any = 0x80; // the lead's own top bit: always set
        if (b == 0xE0) {  // A0 to BF after it
            entry.mask |= 0xE000u;
            entry.fixed |= 0xA000u;
        } else if (b == 0xED) { // 80 to 9F
            entry.mask |= 0xE000u;
        } else if (b == 0xF4) { // 80 to 8F
            entry.mask |= 0xF000u;
        } else if (b == 0xF0) { // 90 to BF
            entry.any = 0x3000u;
        }
        entry.keep = length == 4 ? 0xFFFF'FFFFu : (1u << (8 * length)) - 1;
        entry.latin1 = b == 0xC2 || b == 0xC3;
    }
    return t;
}();

#if TAVIK_BLOCKS
// For the block loop, which finds blanks and the byte order mark in its table
// of keys: a lead's checks, those of the blanks' leads as of other leads of
// three bytes, and the bytes of a character that a lead keeps.
const FastLead &blockLead(unsigned char b)
{
    return fastLeads[b == 0xE2 || b == 0xE3 || b == 0xEF ? 0xE1 : b];
}
constexpr std::array<std::uint32_t, 256> leadKeeps = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::size_t b = 0; b < 256; ++b)
        t[b] = fastLeads[b == 0xE2 || b == 0xE3 || b == 0xEF ? 0xE1 : b].keep;
    return t;
}();
// The bits set, without the C library's call where the instruction is not
// in the baseline.
constexpr std::uint64_t bitsSet(std::uint64_t x)
{
#if defined(__POPCNT__)
    return static_cast<std::uint64_t>(std::popcount(x));
#else
    x -= (x >> 1) & 0x5555'5555'5555'5555u;
    x = (x & 0x3333'3333'3333'3333u) + ((x >> 2) & 0x3333'3333'3333'3333u);
    x = (x + (x >> 4)) & 0x0F0F'0F0F'0F0F'0F0Fu;
    return (x * 0x0101'0101'0101'0101u) >> 56;
#endif
}

// What each of 64 bytes is, a bit per byte: beyond ASCII, a continuation
// byte (80 to BF), E0 or more, F0 or more, a line break, a blank.
struct BlockMasks
{
    std::uint64_t high = 0, continuation = 0, from3 = 0, from4 = 0, newline = 0, blank = 0;
    // The leads whose next byte has a narrower range (E0, ED, F0, F4), and
    // the bytes that lead nothing (C0, C1, F5 to FF).
    std::uint64_t rare = 0;
};

inline BlockMasks masksOf(const unsigned char *p)
{
    BlockMasks m;
    const __m128i below80 = _mm_set1_epi8(-64), fromE0 = _mm_set1_epi8(-33), fromF0 = _mm_set1_epi8(-17);
    const __m128i newline = _mm_set1_epi8('\n'), space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
    const __m128i four = _mm_set1_epi8(4), zero = _mm_setzero_si128();
    const __m128i e0 = _mm_set1_epi8(-32), ed = _mm_set1_epi8(-19), f0 = _mm_set1_epi8(-16), f4 = _mm_set1_epi8(-12);
    const __m128i notLowest = _mm_set1_epi8(-2), c0 = _mm_set1_epi8(-64);
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        const auto bits = [k](__m128i x) {
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(x))} << (16 * k);
        };
        m.high |= bits(v);
        m.continuation |= bits(_mm_cmpgt_epi8(below80, v)); // signed: 80 to BF are the lowest
        m.from3 |= bits(_mm_cmpgt_epi8(v, fromE0));
        m.from4 |= bits(_mm_cmpgt_epi8(v, fromF0));
        const __m128i lineBreak = _mm_cmpeq_epi8(v, newline);
        m.newline |= bits(lineBreak);
        // \t \v \f \r: 9 to 13, the line break (10) aside.
        const __m128i controls = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(v, tab), four), zero);
        m.blank |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_andnot_si128(lineBreak, controls)));
        const __m128i narrow = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, e0), _mm_cmpeq_epi8(v, ed)),
                                            _mm_or_si128(_mm_cmpeq_epi8(v, f0), _mm_cmpeq_epi8(v, f4)));
        const __m128i none = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(v, notLowest), c0), _mm_cmpgt_epi8(v, f4));
        m.rare |= bits(_mm_or_si128(narrow, none)); // F5 and more are above F4, as E0 to F4 are not
    }
    m.from3 &= m.high; // the signed comparisons took ASCII too
    m.from4 &= m.high;
    return m;
}
#endif

} // namespace

const std::vector<MorseEntry> &morseTable()
{
    return codeTable;
}

NonAsciiCodes::NonAsciiCodes(const std::vector<MorseEntry> &table)
{
    for (const MorseEntry &entry : table) {
        if (entry.character < 128)
            continue;
        if (entry.character < latin1_.size()) {
            latin1_[entry.character] = entry.code;
            continue;
        }
        beyond_.emplace_back(entry.character, entry.code);
        firstBeyond_ = std::min(firstBeyond_, entry.character);
        lastBeyond_ = std::max(lastBeyond_, entry.character);
    }
    for (std::size_t c = 0x80; c < 0x100; ++c) {
        latin1NoCode_[c - 0x80] = !latin1_[c] && c != 0xA0;
        const std::uint32_t key = keyOfCodePoint(static_cast<char32_t>(c));
        if (c == 0xA0) {
            unusualKeys_.emplace_back(key, Unusual::Blank);
        } else if (latin1_[c] && std::strlen(latin1_[c]) <= sizeof(PaddedCode::code)) {
            PaddedCode &padded = latin1Padded_[c - 0x80];
            padded.length = static_cast<std::uint8_t>(std::strlen(latin1_[c]));
            std::memcpy(padded.code, latin1_[c], padded.length);
            unusualKeys_.emplace_back(key, Unusual::Code);
        } else if (latin1_[c]) {
            unusualKeys_.emplace_back(key, Unusual::Other);
        }
    }
    for (char32_t c = 0x2000; c <= 0x200A; ++c)
        unusualKeys_.emplace_back(keyOfCodePoint(c), Unusual::Blank);
    unusualKeys_.emplace_back(keyOfCodePoint(0x202F), Unusual::Blank);
    unusualKeys_.emplace_back(keyOfCodePoint(0x3000), Unusual::Blank);
    // In order, rows for one character as they came: the last one counts,
    // as in latin1_.
    std::stable_sort(beyond_.begin(), beyond_.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
}

const NonAsciiCodes &NonAsciiCodes::standard()
{
    static const NonAsciiCodes codes(codeTable);
    return codes;
}

const char *NonAsciiCodes::findBeyondLatin1(char32_t c) const
{
    const auto after = std::upper_bound(beyond_.begin(), beyond_.end(), c,
                                        [](char32_t key, const auto &entry) { return key < entry.first; });
    return after != beyond_.begin() && std::prev(after)->first == c ? std::prev(after)->second : nullptr;
}

MorseEncoder::MorseEncoder(const NonAsciiCodes &codes)
    : codes_(&codes)
    , latin1NoCode_(codes.latin1NoCode())
    , noneBeyondLatin1_(!codes.anyBeyondLatin1())
{
    clearListed();
}

void MorseEncoder::clearListed()
{
    std::fill(std::begin(slotKeys_), std::end(slotKeys_), emptySlot);
    keys_ = 0;
    stats_.unknownCharacters.clear();
    // Found by the block loop, which then leaves the block to the careful
    // way; the careful way never looks them up.
    if (noneBeyondLatin1_) {
        for (const auto &[key, kind] : codes_->unusualKeys()) {
            std::size_t slot = slotOf(key);
            while (slotKeys_[slot] != emptySlot)
                slot = (slot + 1) % slotCount;
            slotKeys_[slot] = key;
            slotIndex_[slot] = kind == NonAsciiCodes::Unusual::Code ? unusualCode
                : kind == NonAsciiCodes::Unusual::Blank             ? unusualBlank
                                                                    : unusual;
        }
    }
}

void MorseEncoder::countNewKey(std::uint32_t key)
{
    std::size_t slot = slotOf(key);
    for (;; slot = (slot + 1) % slotCount) {
        if (slotKeys_[slot] == key) {
            ++keyCounts_[slotIndex_[slot]];
            return;
        }
        if (slotKeys_[slot] == emptySlot)
            break;
    }
    if (stats_.unknownCharacters.size() < listLimit_) {
        listUnknown(slot, key);
        keyCounts_[slotIndex_[slot]] = 1;
    } else if (keys_ < maxKeys) {
        // Not listed, but found at once the next time.
        slotKeys_[slot] = key;
        slotIndex_[slot] = static_cast<std::uint8_t>(unlisted + keys_ % unlistedCounts);
        ++keys_;
    }
}

void MorseEncoder::listUnknown(std::size_t slot, std::uint32_t key)
{
    slotKeys_[slot] = key;
    slotIndex_[slot] = static_cast<std::uint8_t>(stats_.unknownCharacters.size());
    ++keys_;
    stats_.unknownCharacters.push_back({textOf(key), stats_.lines + 1, stats_.characters - lineStart_, 0});
}

void MorseEncoder::listOnly(const std::vector<std::string> &texts)
{
    clearListed();
    listLimit_ = std::min(texts.size(), maxListed);
    for (std::size_t i = 0; i < listLimit_; ++i) {
        const std::uint32_t key = keyOf(texts[i]);
        std::size_t slot = slotOf(key);
        while (slotKeys_[slot] != emptySlot)
            slot = (slot + 1) % slotCount;
        listUnknown(slot, key);
        stats_.unknownCharacters.back() = {texts[i], 0, 0, 0};
        keyCounts_[i] = 0;
    }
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

std::size_t MorseEncoder::encodeNonAscii(char32_t c, char *out)
{
    // Editors on some systems begin a UTF-8 file with a byte order mark.
    if (c == 0xFEFF && atTextStart_ && stats_.characters == 0) {
        atTextStart_ = false;
        return 0;
    }
    if (const char *code = codes_->find(c))
        return emitCode(code, out);
    // Other blanks: no-break space and the like separate words too.
    if (c == 0x00A0 || c == 0x2007 || c == 0x202F || (c >= 0x2000 && c <= 0x200A) || c == 0x3000) {
        if (gap_ == Gap::Letter)
            gap_ = Gap::Word;
        ++stats_.characters;
        return 0;
    }
    recordUnknown(keyOfCodePoint(c));
    return 0;
}

std::size_t MorseEncoder::encodeRun(const unsigned char *&p, const unsigned char *limit, const unsigned char *end,
                                    char *out)
{
    // Text in other scripts is read here without going back to the byte loop
    // for each character, nor for the blanks between its words: most have no
    // code, and are only counted. With four bytes at hand a sequence is
    // checked with one mask and known by its bytes, without decoding it or
    // branching on its length, which varies from character to character.
    char *const start = out;
    const unsigned char *q = p;
    std::uint64_t characters = stats_.characters;
    std::uint64_t unknown = stats_.unknown;
    while (q < limit) {
        if (*q < 0x80) {
            if (*q != ' ' || end - q < 2 || q[1] < 0x80)
                break;
            if (gap_ == Gap::Letter)
                gap_ = Gap::Word;
            ++characters;
            ++q;
            continue;
        }
        if (end - q >= 4) [[likely]] {
            // The first byte lowest, as keys hold them: one load where the
            // machine is little-endian.
            const std::uint32_t bytes = std::uint32_t{q[0]} | std::uint32_t{q[1]} << 8 | std::uint32_t{q[2]} << 16
                | std::uint32_t{q[3]} << 24;
            const FastLead &lead = fastLeads[q[0]];
            // U+0080 to U+00FF: the second byte's low six bits and the lead's
            // lowest bit make the code point's low eight.
            const bool noCode = lead.latin1 ? latin1NoCode_[((bytes & 1u) << 6) | ((bytes >> 8) & 0x3Fu)]
                                            : noneBeyondLatin1_;
            if ((bytes & lead.mask) == lead.fixed && (bytes & lead.any) != 0 && noCode) [[likely]] {
                const std::uint32_t key = bytes & lead.keep;
                // The length of a valid lead, not held up by a table's load.
                q += std::countl_one(q[0]);
                ++characters;
                ++unknown;
                const std::size_t slot = slotOf(key);
                if (slotKeys_[slot] == key) [[likely]] {
                    ++keyCounts_[slotIndex_[slot]];
                } else {
                    stats_.characters = characters; // for the place it is listed at
                    countNewKey(key);
                }
                continue;
            }
        }
        stats_.characters = characters;
        stats_.unknown = unknown;
        out += encodeCharacter(q, end, out);
        characters = stats_.characters;
        unknown = stats_.unknown;
    }
    stats_.characters = characters;
    stats_.unknown = unknown;
    p = q;
    return static_cast<std::size_t>(out - start);
}

std::size_t MorseEncoder::encodeCharacter(const unsigned char *&p, const unsigned char *end, char *out)
{
    const Lead lead = leadOf(*p);
    const int n = lead.length;
    if (n == 0 || end - p < n || !fits(lead, 1, p[1]) || (n > 2 && !fits(lead, 2, p[2]))
        || (n > 3 && !fits(lead, 3, p[3])))
        return decodeMultibyte(p, end, out); // not UTF-8, or cut at the piece's end
    const char32_t c = decode(p, n);
    p += n;
    return encodeNonAscii(c, out);
}

std::size_t MorseEncoder::decodeMultibyte(const unsigned char *&p, const unsigned char *end, char *out)
{
    const Lead lead = leadOf(*p);
    if (lead.length == 0) {
        recordUnknown(invalidKey | *p++);
        return 0;
    }
    int have = 1;
    while (have < lead.length && p + have < end && fits(lead, have, p[have]))
        ++have;
    if (have == lead.length) {
        const char32_t c = decode(p, lead.length);
        p += lead.length;
        return encodeNonAscii(c, out);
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
    recordUnknown(invalidKey | *p++);
    return 0;
}

std::size_t MorseEncoder::completePartial(const unsigned char *&p, const unsigned char *end, char *out)
{
    char *const start = out;
    while (partialLength_ > 0 && p < end) {
        const Lead lead = leadOf(partial_[0]);
        if (fits(lead, partialLength_, *p)) {
            partial_[partialLength_++] = *p++;
            if (partialLength_ == partialNeeded_) {
                partialLength_ = 0;
                out += encodeNonAscii(decode(partial_, partialNeeded_), out);
            }
        } else {
            out += rejectPartial(out);
        }
    }
    return static_cast<std::size_t>(out - start);
}

// Lines and line starts are not tracked byte by byte: they are counted over
// each stretch of plain bytes when it ends (at a slow byte, or at the end of
// the piece), where one byte is one character.
inline void MorseEncoder::countStretch(const unsigned char *from, const unsigned char *to)
{
    const std::uint64_t first = stats_.characters;
    const unsigned char *lastNewline = nullptr;
    for (const unsigned char *q = from; q < to; ++q) {
        if (*q == '\n') {
            ++stats_.lines;
            lastNewline = q;
        }
    }
    stats_.characters = first + static_cast<std::uint64_t>(to - from);
    if (lastNewline)
        lineStart_ = first + static_cast<std::uint64_t>(lastNewline + 1 - from);
}

std::size_t MorseEncoder::encode(std::string_view input, char *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(input.data());
    const auto *end = p + input.size();
    char *const start = out;
    out += completePartial(p, end, out); // a sequence the previous piece cut short

    // Blocks while they are plain; a block that is not is read the careful
    // way, and after each such block that follows another, twice as many
    // (up to 64) before the blocks are tried again, so that a text the block
    // loop cannot take costs little more than the careful way alone.
    std::size_t carefulBlocks = 1;
    while (p < end) {
        const unsigned char *const before = p;
        out += encodeBlocks(p, end, out);
        carefulBlocks = p != before ? 1 : std::min<std::size_t>(carefulBlocks * 2, 64);
        const std::size_t careful = 64 * carefulBlocks;
        out += encodeCarefully(p, static_cast<std::size_t>(end - p) > careful ? p + careful : end, end, out);
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t MorseEncoder::encodeBlocks(const unsigned char *&p, const unsigned char *end, char *out)
{
#if TAVIK_BLOCKS
    // A block is 64 bytes with their masks (masksOf), and the characters
    // whose first byte is among them. It is plain when its characters are
    // valid UTF-8, each either ASCII with a code, a blank or a line break,
    // or beyond ASCII with no code and its key found at once in the table
    // (none of the unusual ones): then characters beyond ASCII are only
    // counted, and change no gap, so the Morse is the ASCII bytes' alone,
    // and each code's separator follows from the masks, not byte by byte.
    // A block that is not plain is given back as it was, to the careful way.
    if (!noneBeyondLatin1_ || (atTextStart_ && stats_.characters == 0))
        return 0; // a byte order mark may come first, which is skipped
    char *const start = out;
    const ByteEntry *const bytes = byteTable().data();
    const unsigned char *q = p;
    auto state = static_cast<std::uint32_t>(gap_);
    while (end - q >= 64 + 3) { // the last lead's four bytes are read at once
        const BlockMasks m = masksOf(q);
        const std::uint64_t leads = m.high & ~m.continuation;
        // Each lead is followed by as many continuation bytes as it says (the
        // leads check their own); no continuation byte follows anything else.
        const std::uint64_t continued = leads << 1 | m.from3 << 2 | m.from4 << 3;
        if (m.continuation != continued)
            break;
        // What the masks do not tell: the range of the byte after a rare
        // lead, and the bytes of a last character that ends past the block.
        std::uint64_t checked = leads & m.rare;
        if (leads >> 61)
            checked |= std::uint64_t{1} << (63 - std::countl_zero(leads));
        std::uint32_t invalid = 0;
        for (; checked != 0; checked &= checked - 1) {
            const int i = std::countr_zero(checked);
            std::uint32_t bytes4;
            std::memcpy(&bytes4, q + i, 4); // the first byte lowest: this is x86
            const FastLead &lead = blockLead(static_cast<unsigned char>(bytes4));
            invalid |= ((bytes4 & lead.mask) ^ lead.fixed) | static_cast<std::uint32_t>((bytes4 & lead.any) == 0);
        }
        if (invalid != 0)
            break;
        // Characters beyond ASCII first: whether the block is plain, and which
        // of them are codes or blanks.
        // The index of the character that starts at byte i: its key's slot's,
        // or `unusual` where the key is in neither of its two slots.
        const auto indexAt = [&](int i) {
            std::uint32_t bytes4;
            std::memcpy(&bytes4, q + i, 4);
            const std::uint32_t key = bytes4 & leadKeeps[bytes4 & 0xFFu];
            std::size_t slot = slotOf(key);
            slot = slotKeys_[slot] == key ? slot : (slot + 1) % slotCount;
            return slotKeys_[slot] == key ? slotIndex_[slot] : unusual;
        };
        const auto countLeads = [&](int by) {
            for (std::uint64_t l = leads; l != 0; l &= l - 1)
                keyCounts_[indexAt(std::countr_zero(l))] += static_cast<std::uint64_t>(by);
        };
        const auto giveBack = [&] {
            countLeads(-1);
            keyCounts_[unusual] = keyCounts_[unusualCode] = keyCounts_[unusualBlank] = 0;
        };
        countLeads(1);
        if (keyCounts_[unusual] != 0) {
            giveBack();
            break;
        }
        std::uint64_t codedLeads = 0, blankLeads = 0;
        if ((keyCounts_[unusualCode] | keyCounts_[unusualBlank]) != 0) {
            keyCounts_[unusualCode] = keyCounts_[unusualBlank] = 0;
            for (std::uint64_t l = leads; l != 0; l &= l - 1) {
                const int i = std::countr_zero(l);
                const auto index = indexAt(i);
                codedLeads |= std::uint64_t{index == unusualCode} << i;
                blankLeads |= std::uint64_t{index == unusualBlank} << i;
            }
        }

        const std::uint64_t ascii = ~m.high;
        const std::uint64_t blanks = m.blank | blankLeads;
        // Or ASCII with no code: then the block is not plain.
        const std::uint64_t codes = (ascii & ~m.blank & ~m.newline) | codedLeads;
        // A code's separator: " " if the last code, blank or line break
        // before it is a code; else " / " if the last code or line break
        // before it is a code; else none. Adding a bit after each code to
        // the bits of the bytes that are none of those carries it up to the
        // next one, and no further: the bits it changed are those whose last
        // one before is a code. The state before the block is a bit below
        // its first byte.
        const std::uint64_t between = ~(codes | blanks | m.newline);
        const std::uint64_t afterCode = (between + (codes << 1 | (state == 1))) ^ between;
        const std::uint64_t betweenOnLine = ~(codes | m.newline);
        const std::uint64_t afterCodeOnLine = (betweenOnLine + (codes << 1 | (state != 0))) ^ betweenOnLine;
        const std::uint64_t letterGaps = codes & afterCode;
        const std::uint64_t wordGaps = codes & afterCodeOnLine & ~afterCode;

        char *o = out;
        std::uint32_t unusualBytes = 0;
        const std::uint64_t items = codes | m.newline;
        if (codedLeads == 0) [[likely]] {
            const GapCode *const gapCode = gapCodes();
            for (std::uint64_t left = items; left != 0; left &= left - 1) {
                const int i = std::countr_zero(left);
                const auto g = static_cast<std::uint32_t>(((letterGaps >> i) & 1u) | (((wordGaps >> i) & 1u) << 1));
                const GapCode &code = gapCode[q[i] * 4u + g];
                std::memcpy(o, code.bytes, 16);
                o += code.length;
                unusualBytes |= code.slow;
            }
        } else {
            const NonAsciiCodes::PaddedCode *const latin1 = codes_->latin1Padded();
            for (std::uint64_t left = items; left != 0; left &= left - 1) {
                const int i = std::countr_zero(left);
                const ByteEntry &entry = bytes[q[i]];
                const auto coded = static_cast<std::uint32_t>((codedLeads >> i) & 1u);
                unusualBytes |= entry.slow & (coded ^ 1u); // a lead's own entry is slow
                const char *code = entry.code;
                std::size_t length = entry.length;
                if (coded != 0) {
                    // U+0080 to U+00FF: the lead's lowest bit and the next byte's low six.
                    const NonAsciiCodes::PaddedCode &padded = latin1[((q[i] & 1u) << 6) | (q[i + 1] & 0x3Fu)];
                    code = padded.code;
                    length = padded.length;
                }
                const auto g = static_cast<std::uint32_t>(((letterGaps >> i) & 1u) | (((wordGaps >> i) & 1u) << 1));
                std::memcpy(o, separators[g], 4);
                o += separatorLength[g];
                std::memcpy(o, code, 8);
                o += length;
            }
        }
        if (unusualBytes != 0) {
            giveBack();
            break;
        }

        const std::uint64_t starts = ascii | leads;
        const std::uint64_t before = stats_.characters;
        stats_.characters += bitsSet(starts);
        stats_.encoded += bitsSet(codes);
        stats_.unknown += bitsSet(leads & ~codedLeads & ~blankLeads);
        if (m.newline != 0) {
            stats_.lines += bitsSet(m.newline);
            const int last = 63 - std::countl_zero(m.newline);
            const std::uint64_t upToLast = last == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << last) - 1;
            lineStart_ = before + bitsSet(starts & upToLast);
        }
        if (const std::uint64_t events = codes | blanks | m.newline; events != 0) {
            const std::uint64_t last = std::uint64_t{1} << (63 - std::countl_zero(events));
            state = (codes & last) ? 1 : (blanks & last) && (afterCodeOnLine & last) ? 2 : 0;
        }
        // The last character may end past the block.
        std::size_t size = 64;
        if (leads >> 61) {
            const int last = 63 - std::countl_zero(leads);
            size = std::max<std::size_t>(size, static_cast<std::size_t>(last + std::countl_one(q[last])));
        }
        q += size;
        out = o;
    }
    gap_ = static_cast<Gap>(state);
    p = q;
    return static_cast<std::size_t>(out - start);
#else
    (void)p;
    (void)end;
    (void)out;
    return 0;
#endif
}

std::size_t MorseEncoder::encodeCarefully(const unsigned char *&p, const unsigned char *limit, const unsigned char *end,
                                          char *out)
{
    char *const start = out;
    const ByteEntry *const bytes = byteTable().data();
    const unsigned char *stretch = p;
    std::uint64_t encoded = stats_.encoded;
    std::uint32_t state = static_cast<std::uint32_t>(gap_);
    const unsigned char *q = p;
    while (q < limit) {
        const ByteEntry &entry = bytes[*q];
        if (entry.slow) [[unlikely]] {
            countStretch(stretch, q);
            stats_.encoded = encoded;
            gap_ = static_cast<Gap>(state);
            if (*q < 0x80) {
                recordUnknown(*q);
                ++q;
            } else {
                out += encodeRun(q, limit, end, out);
            }
            stretch = q;
            encoded = stats_.encoded;
            state = static_cast<std::uint32_t>(gap_);
            continue;
        }
        // Separator and code are stored whole, then the pointer moves by what
        // counts: the buffer has room for the spare bytes. For a line break
        // the code's store overwrites the separator.
        const std::uint32_t sepLength = separatorLength[state] & entry.separatorMask;
        std::memcpy(out, separators[state], 4);
        std::memcpy(out + sepLength, entry.code, 8);
        out += sepLength + entry.length;
        encoded += entry.isCode;
        state = (nextState >> (entry.shift + state * 2u)) & 3u;
        ++q;
    }
    countStretch(stretch, q);
    stats_.encoded = encoded;
    gap_ = static_cast<Gap>(state);
    p = q;
    return static_cast<std::size_t>(out - start);
}

std::size_t MorseEncoder::rejectPartial(char *out)
{
    // The lead byte has no code; what followed it is read again as input.
    unsigned char rest[4];
    const int restLength = partialLength_ - 1;
    std::memcpy(rest, partial_ + 1, static_cast<std::size_t>(restLength));
    partialLength_ = 0;
    recordUnknown(invalidKey | partial_[0]);
    return encode({reinterpret_cast<const char *>(rest), static_cast<std::size_t>(restLength)}, out);
}

std::size_t MorseEncoder::flushPartial(char *out)
{
    std::size_t written = 0;
    while (partialLength_ > 0)
        written += rejectPartial(out + written);
    return written;
}

std::size_t MorseEncoder::finish(char *out)
{
    const std::size_t written = flushPartial(out);
    if (stats_.characters > lineStart_) {
        ++stats_.lines;
        lineStart_ = stats_.characters;
    }
    return written;
}

std::size_t cutPoint(std::string_view data)
{
    // A character is never split before a byte that can start one: after
    // ASCII, or before a lead byte. Within the last four bytes there is such
    // a place unless they are all continuation bytes, which are then invalid
    // one by one wherever the cut falls.
    const std::size_t size = data.size();
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(data[size - back]);
        if (byte < 0x80)
            return size - back + 1;
        if (byte >= 0xC0)
            return size - back;
    }
    return size;
}

void encodePiece(std::string_view piece, EncodedPiece &result, bool first, const std::vector<std::string> *listed)
{
    const std::size_t room = piece.size() * MorseEncoder::maxOutputPerByte + 64;
    if (result.capacity < room) {
        // Not zeroed: only the pages the output reaches are ever touched. With
        // room to spare, as the pieces of a text differ in size by the few
        // bytes of a character carried from one to the next: a new buffer for
        // each larger one had its pages cleared by the system again.
        const std::size_t capacity = room + room / 8;
        result.buffer.reset(new char[capacity]);
        result.capacity = capacity;
    }
    // Started as after a letter, the piece's first code is preceded by " "
    // or by " / " if blanks came first: the joiner reads which and replaces it.
    MorseEncoder encoder;
    encoder.startAfterLetter(first);
    if (listed)
        encoder.listOnly(*listed);
    else
        encoder.listForPiece();
    result.size = encoder.encode(piece, result.buffer.get());
    result.size += encoder.flushPartial(result.buffer.get() + result.size);
    result.stats = encoder.stats();
    result.gap = encoder.gap();
    result.charactersOnLine = encoder.charactersOnLine();
}

std::string_view PieceJoiner::join(const EncodedPiece &piece, std::string_view input, std::size_t &skip)
{
    using Gap = MorseEncoder::Gap;
    static constexpr std::string_view separators[3] = {"", " ", " / "};
    const std::string_view out(piece.buffer.get(), piece.size);
    std::string_view separator;
    skip = 0;
    const bool blanksFirst = out.substr(0, 3) == " / ";
    if (!out.empty() && out[0] == ' ') {
        // The piece begins with a letter on the line that was open.
        skip = blanksFirst ? 3 : 1;
        const Gap before = gap_ == Gap::Letter && blanksFirst ? Gap::Word : gap_;
        separator = separators[static_cast<int>(before)];
    }

    // The gap after this piece: its own, unless it wrote nothing, when only
    // its blanks can change the gap that came before.
    if (out.empty())
        gap_ = gap_ == Gap::Letter && piece.gap == Gap::Word ? Gap::Word : gap_;
    else
        gap_ = piece.gap;

    // Counts: positions on the piece's first line go on from the open line.
    const EncodingStats &s = piece.stats;
    addCounts(s, input);
    stats_.characters += s.characters;
    stats_.encoded += s.encoded;
    stats_.unknown += s.unknown;
    stats_.lines += s.lines;
    charactersOnLine_ = s.lines > 0 ? piece.charactersOnLine : charactersOnLine_ + piece.charactersOnLine;
    return separator;
}

void PieceJoiner::addCounts(const EncodingStats &piece, std::string_view input)
{
    std::vector<UnknownCharacter> &list = stats_.unknownCharacters;
    const std::size_t listedBefore = list.size();
    std::vector<bool> counted(listedBefore, false);
    std::uint64_t inPieceList = 0;
    for (const UnknownCharacter &u : piece.unknownCharacters) {
        inPieceList += u.count;
        if (const auto it = listed_.find(u.text); it != listed_.end()) {
            list[it->second].count += u.count;
            if (it->second < listedBefore)
                counted[it->second] = true;
        } else if (list.size() < MorseEncoder::maxListed) {
            // The piece lists its characters in the order they first appear,
            // so the text's next ones are its first ones not yet listed.
            listed_.emplace(u.text, list.size());
            UnknownCharacter placed = u;
            if (placed.line == 1)
                placed.column += charactersOnLine_;
            placed.line += stats_.lines;
            list.push_back(std::move(placed));
        }
    }
    // A piece that held more distinct characters than it lists may hold some
    // that the text listed before it, uncounted: count those again. Only a
    // piece encoded before the text's list was full can be one.
    std::vector<std::string> missing;
    if (inPieceList < piece.unknown) {
        for (std::size_t i = 0; i < listedBefore; ++i) {
            if (!counted[i])
                missing.push_back(list[i].text);
        }
    }
    if (!missing.empty()) {
        const std::size_t room = input.size() * MorseEncoder::maxOutputPerByte + 64;
        if (scratchSize_ < room) {
            scratch_.reset(new char[room]);
            scratchSize_ = room;
        }
        MorseEncoder encoder;
        encoder.startAfterLetter(false);
        encoder.listOnly(missing);
        const std::size_t written = encoder.encode(input, scratch_.get());
        encoder.flushPartial(scratch_.get() + written);
        for (const UnknownCharacter &u : encoder.stats().unknownCharacters)
            list[listed_.at(u.text)].count += u.count;
    }
    if (!fullList_ && list.size() == MorseEncoder::maxListed) {
        auto texts = std::make_shared<std::vector<std::string>>();
        for (const UnknownCharacter &u : list)
            texts->push_back(u.text);
        fullList_ = std::move(texts);
    }
}

EncodingStats PieceJoiner::finish()
{
    EncodingStats stats = stats_;
    if (charactersOnLine_ > 0)
        ++stats.lines;
    return stats;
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

std::string hexadecimal(std::uint32_t value, std::size_t digits)
{
    std::string text;
    do {
        text.insert(text.begin(), "0123456789ABCDEF"[value % 16]);
        value /= 16;
    } while (value != 0);
    if (text.size() < digits)
        text.insert(0, digits - text.size(), '0');
    return text;
}

} // namespace tavik
