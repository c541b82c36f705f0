// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

// The steps of the pipeline, for its two runs (pipeline.cpp on the calling
// thread, parallel_pipeline.cpp on several): not for other callers.

#include "file_layer.h"
#include "morse.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tavik {

// A piece of the input: its room is made once and kept from piece to piece,
// and not cleared, as the read fills what is used (a string's resize cleared
// every piece's bytes first, and grew it anew by a character carried over).
class PieceInput
{
public:
    operator std::string_view() const { return {data_.get(), size_}; }
    bool empty() const { return size_ == 0; }

private:
    friend class PieceReader;
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// One piece of the input on its way: read, encoded, joined, then written.
struct Slot
{
    PieceInput input;
    EncodedPiece piece;
    std::string_view separator; // what goes before the piece's Morse
    std::size_t skip = 0;       // bytes of the piece's Morse that the separator replaces

    std::string_view morse() const { return {piece.buffer.get() + skip, piece.size - skip}; }
};

// Reads the input piece by piece, each cut where no character is split (the
// rest is carried to the next), and counts what it read.
class PieceReader
{
public:
    PieceReader(FileLayer &files, FileResult &result, Progress *progress, std::size_t pieceSize)
        : files_(files)
        , result_(result)
        , progress_(progress)
        , pieceSize_(pieceSize)
    {
    }

    // Reads the next piece into `input`: false at the end, after a failure
    // or once cancelled.
    bool next(PieceInput &input);

    // Whether no more pieces come, and whether those read may be written.
    bool done() const { return atEnd_ || !outcome_; }
    bool stopped() const { return !outcome_; }
    // How reading ended: a failure, a cancel, or none.
    Step outcome() const { return outcome_; }

private:
    FileLayer &files_;
    FileResult &result_;
    Progress *progress_;
    std::size_t pieceSize_;
    std::string carry_;
    bool atEnd_ = false;
    Step outcome_;
};

// Adds Morse that is to be written to the preview and the count.
void recordMorse(FileResult &result, std::string_view separator, std::string_view morse);

// Says what goes before the piece's Morse (the joiner's separator), and
// records what is to be written.
void joinPiece(PieceJoiner &joiner, Slot &slot, FileResult &result);

// Writes the piece's separator and Morse.
Step writePiece(FileLayer &files, const Slot &slot);

// Encodes all pieces in turn on the calling thread. Returns how reading or
// writing failed, or none; the counts go to `result`.
Step encodeInTurn(PieceReader &reader, FileLayer &files, FileResult &result);

// Encodes all pieces with up to `threads` at once, and a writer thread, or
// in turn on the calling thread when no writer thread can be started; a
// piece whose thread cannot be started is encoded on the calling thread.
// Returns how reading or writing failed, or none; the counts go to `result`.
Step encodeInParallel(PieceReader &reader, FileLayer &files, FileResult &result, unsigned threads);

} // namespace tavik
