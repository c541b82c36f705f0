// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavik {

// A character with no Morse code: how often it occurs and where it first
// stands (1-based, in characters).
struct UnknownCharacter
{
    std::string text; // the character as UTF-8, or "\xNN" for a byte that is not UTF-8
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::uint64_t count = 0;

    bool operator==(const UnknownCharacter &) const = default;
};

struct EncodingStats
{
    std::uint64_t characters = 0; // every character read, line breaks included
    std::uint64_t encoded = 0;    // characters written as Morse code
    std::uint64_t unknown = 0;    // characters with no code, left out
    std::uint64_t lines = 0;      // lines read (a last line without a break counts)
    // The first distinct characters with no code, in the order they first
    // appear; the `unknown` occurrences not counted here are of others.
    std::vector<UnknownCharacter> unknownCharacters;
};

struct MorseEntry;

// The codes of the characters beyond ASCII in a table, looked up by code
// point: a character anywhere in Unicode may have one. (ASCII is looked up
// byte by byte, in a table of its own.)
class NonAsciiCodes
{
public:
    explicit NonAsciiCodes(const std::vector<MorseEntry> &table);

    // The standard table's, morseTable()'s.
    static const NonAsciiCodes &standard();

    const char *find(char32_t c) const
    {
        if (c < latin1_.size())
            return latin1_[c];
        return mayHave(c) ? findBeyondLatin1(c) : nullptr;
    }

    // Whether a character beyond U+00FF may have a code: it lies in the range
    // the table's codes beyond U+00FF span (none in the standard table).
    bool mayHave(char32_t c) const { return c >= firstBeyond_ && c <= lastBeyond_; }
    bool anyBeyondLatin1() const { return !beyond_.empty(); }

    // Which of U+0080 to U+00FF have no code and are no blank, from U+0080 on.
    const bool *latin1NoCode() const { return latin1NoCode_.data(); }

    // The characters beyond ASCII that have a code or are blanks, by their
    // UTF-8 bytes (the first lowest), while none beyond U+00FF has a code.
    enum class Unusual : std::uint8_t { Blank, Code, Other };
    const std::vector<std::pair<std::uint32_t, Unusual>> &unusualKeys() const { return unusualKeys_; }

    // The code of U+0080 to U+00FF, from U+0080 on, padded to 8 bytes where it
    // is as short (the others are Unusual::Other).
    struct PaddedCode
    {
        char code[8];
        std::uint8_t length;
    };
    const PaddedCode *latin1Padded() const { return latin1Padded_.data(); }

private:
    const char *findBeyondLatin1(char32_t c) const;

    std::array<const char *, 256> latin1_{};
    std::array<bool, 128> latin1NoCode_{};
    std::vector<std::pair<char32_t, const char *>> beyond_; // sorted by character
    std::vector<std::pair<std::uint32_t, Unusual>> unusualKeys_;
    std::array<PaddedCode, 128> latin1Padded_{};
    char32_t firstBeyond_ = 0xFFFF'FFFF;
    char32_t lastBeyond_ = 0;
};

// Encodes UTF-8 text into International Morse code (ITU-R M.1677-1, with the
// common additions ! & ; _ $), in pieces of any size:
// - letters are separated by one blank, words by " / ", line breaks are kept
//   ("\r\n" and "\n" become "\n");
// - a byte order mark at the very start of the text is skipped, uncounted;
// - runs of blanks between words make one word gap; blanks at a line's start
//   or end make none;
// - a character with no code is left out and counted, and so is each byte that
//   is not valid UTF-8.
class MorseEncoder
{
public:
    // With the standard table's codes, or another table's for the characters
    // beyond ASCII; `codes` must outlive the encoder.
    explicit MorseEncoder(const NonAsciiCodes &codes = NonAsciiCodes::standard());

    // What separates the next letter from what came before.
    enum class Gap : std::uint8_t { LineStart, Letter, Word };

    // How many distinct characters with no code the stats list: the memory
    // they take stays small however varied the text.
    static constexpr std::size_t maxListed = 10;

    // How many a piece of a text lists before the text's own list is known:
    // enough that the counts of the text's first ones are in its list unless
    // the piece is unusually varied, when the joiner counts it again.
    static constexpr std::size_t maxListedInPiece = 128;

    // The most output one byte of input can give; callers size buffers with it.
    static constexpr std::size_t maxOutputPerByte = 11;

    // Encodes `input` and appends to `out`, which must have room for
    // input.size() * maxOutputPerByte + 16 bytes. Returns the bytes written.
    std::size_t encode(std::string_view input, char *out);

    // Ends the text: a sequence cut short at the end counts as unknown.
    // Returns the bytes written to `out` (room for 16 is enough).
    std::size_t finish(char *out);

    // Like finish, but the text may go on: resolves a sequence cut short and
    // leaves the line count open.
    std::size_t flushPartial(char *out);

    const EncodingStats &stats() const
    {
        for (std::size_t i = 0; i < stats_.unknownCharacters.size(); ++i)
            stats_.unknownCharacters[i].count = keyCounts_[i];
        return stats_;
    }
    Gap gap() const { return gap_; }
    // Characters read since the last line break.
    std::uint64_t charactersOnLine() const { return stats_.characters - lineStart_; }

    // Starts as if a letter had just been written (for pieces of a text); a
    // piece other than the first is not at the text's start.
    void startAfterLetter(bool atTextStart)
    {
        gap_ = Gap::Letter;
        atTextStart_ = atTextStart;
    }

    // Counts these characters with no code, and lists no other: for a piece
    // of a text whose list is already full.
    void listOnly(const std::vector<std::string> &texts);
    // Lists up to maxListedInPiece: for a piece of a text whose list is not.
    void listForPiece() { listLimit_ = maxListedInPiece; }

    // Convenience for small texts.
    static std::string encodeAll(std::string_view input, EncodingStats *stats = nullptr);

private:
    // Counts a character with no code, named by its key: the code point, or
    // a flag with the byte for a byte that is not UTF-8. The keys seen sit in
    // an open-addressed table, the listed ones and, while there is room, the
    // others too, so that a look-up is mostly one probe that finds its key,
    // and builds no string. The listed ones' counts are kept beside it, and
    // given to the stats when they are read.
    void recordUnknown(std::uint32_t key)
    {
        ++stats_.unknown;
        ++stats_.characters;
        countKey(key);
    }
    void countKey(std::uint32_t key)
    {
        const std::size_t slot = slotOf(key);
        if (slotKeys_[slot] == key) [[likely]]
            ++keyCounts_[slotIndex_[slot]];
        else
            countNewKey(key);
    }
    void countNewKey(std::uint32_t key);
    void listUnknown(std::size_t slot, std::uint32_t key);
    void clearListed();
    static constexpr std::size_t slotCount = 4096;
    static constexpr std::size_t maxKeys = slotCount / 4;   // the table stays sparse
    static constexpr std::uint32_t emptySlot = 0xFFFF'FFFF; // no character's key
    // The counts of keys not listed: sixteen, so that characters of other
    // scripts in a row add to different ones, not each to the one before.
    static constexpr std::uint8_t unlisted = maxListedInPiece;
    static constexpr std::size_t unlistedCounts = 16;
    // The count of characters the block loop cannot take: those beyond ASCII
    // with a code or that are blanks (their keys are in the table with this
    // place), and keys not found at once.
    static constexpr std::uint8_t unusual = unlisted + unlistedCounts;
    // The counts of the blanks and of the characters with a code beyond
    // ASCII that the block loop takes (U+0080 to U+00FF).
    static constexpr std::uint8_t unusualCode = unusual + 1;
    static constexpr std::uint8_t unusualBlank = unusual + 2;
    static_assert(unusualBlank < 255 && maxListedInPiece <= maxKeys);
    static std::size_t slotOf(std::uint32_t key) { return (key * 0x9E3779B1u) >> 20; }
    // Encodes 64-byte blocks from `p` while each is plain (see morse.cpp),
    // and stops before the first that is not, or with fewer than 67 bytes left.
    std::size_t encodeBlocks(const unsigned char *&p, const unsigned char *end, char *out);
    // Encodes byte by byte and character by character from `p` up to `limit`
    // at least, and on to the end of the character that `limit` falls in.
    std::size_t encodeCarefully(const unsigned char *&p, const unsigned char *limit, const unsigned char *end,
                                char *out);
    std::size_t encodeRun(const unsigned char *&p, const unsigned char *limit, const unsigned char *end, char *out);
    std::size_t emitCode(std::string_view code, char *out);
    std::size_t encodeNonAscii(char32_t c, char *out);
    std::size_t encodeCharacter(const unsigned char *&p, const unsigned char *end, char *out);
    std::size_t decodeMultibyte(const unsigned char *&p, const unsigned char *end, char *out);
    // Ends a sequence that the previous piece cut short, from the input's start.
    std::size_t completePartial(const unsigned char *&p, const unsigned char *end, char *out);
    void countStretch(const unsigned char *from, const unsigned char *to);
    // Drops a sequence cut short: its lead byte counts as unknown, the rest is
    // read again.
    std::size_t rejectPartial(char *out);

    Gap gap_ = Gap::LineStart;

    // A multibyte sequence cut at the end of a piece.
    unsigned char partial_[4] = {};
    int partialLength_ = 0;
    int partialNeeded_ = 0;

    std::uint64_t lineStart_ = 0; // characters before the current line
    bool atTextStart_ = true;
    std::size_t listLimit_ = maxListed;
    // The keys seen, and for each its place in stats_.unknownCharacters, or
    // one of the `unlisted`.
    std::uint32_t slotKeys_[slotCount];
    std::uint8_t slotIndex_[slotCount];
    std::size_t keys_ = 0;
    std::uint64_t keyCounts_[unusualBlank + 1] = {}; // by place in the list, then the others above
    const NonAsciiCodes *codes_;
    const bool *latin1NoCode_;
    // Whether every character beyond U+00FF has no code, as in the standard
    // table: then other scripts are only counted, without a look-up, and
    // the block loop may run.
    bool noneBeyondLatin1_;
    mutable EncodingStats stats_; // its list's counts brought up to date when read
};

// A text encoded in pieces on several threads, then joined in order, gives the
// same output and counts as one encoder reading it whole.
//
// cutPoint() says where a piece may end so that no character is split;
// encodePiece() encodes one piece on its own; PieceJoiner::join() takes the
// pieces in order, says what separator goes before each piece's output (the
// only part that depends on what came before) and sums the counts.
std::size_t cutPoint(std::string_view data);

struct EncodedPiece
{
    std::unique_ptr<char[]> buffer; // reused from piece to piece, left uninitialised
    std::size_t capacity = 0;
    std::size_t size = 0; // bytes of Morse in the buffer
    EncodingStats stats;  // lines and positions counted from the piece's start
    MorseEncoder::Gap gap = MorseEncoder::Gap::Letter;
    std::uint64_t charactersOnLine = 0;
};

// `first` says the piece starts the text (where a byte order mark is skipped);
// `listed`, when given, is the text's full list of characters with no code,
// which the piece then counts instead of making a list of its own.
void encodePiece(std::string_view piece, EncodedPiece &result, bool first,
                 const std::vector<std::string> *listed = nullptr);

class PieceJoiner
{
public:
    // For the next piece in order, encoded from `input`: the separator to
    // write first, then the piece's buffer from `skip` on. A piece whose own
    // list of characters with no code ran full may lack the count of one the
    // text lists: `input` is then counted again for those.
    std::string_view join(const EncodedPiece &piece, std::string_view input, std::size_t &skip);

    // The text's list of characters with no code once it is full, for the
    // pieces still to be encoded; else null.
    std::shared_ptr<const std::vector<std::string>> fullList() const { return fullList_; }

    // The counts of the whole text, once the last piece is joined.
    EncodingStats finish();

private:
    void addCounts(const EncodingStats &piece, std::string_view input);

    MorseEncoder::Gap gap_ = MorseEncoder::Gap::LineStart;
    std::uint64_t charactersOnLine_ = 0;
    EncodingStats stats_;
    std::unordered_map<std::string, std::size_t> listed_;
    std::shared_ptr<const std::vector<std::string>> fullList_;
    std::unique_ptr<char[]> scratch_; // for counting a piece again
    std::size_t scratchSize_ = 0;
};

// The table, for documentation and tests: each character with its code.
struct MorseEntry
{
    char32_t character;
    const char *code;
};
const std::vector<MorseEntry> &morseTable();

// `value` in upper-case hexadecimal, with leading zeros to `digits` digits at
// least: hexadecimal(0x41, 4) is "0041". For the encoder's texts, without the
// C library's formatted output, which is a tenth of the Windows program.
std::string hexadecimal(std::uint32_t value, std::size_t digits);

} // namespace tavik
