// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "file_layer.h"

#include <cstddef>
#include <string>

namespace tavik {

// How much of the input is read and encoded at a time.
inline constexpr std::size_t defaultPieceSize = 256 << 10;

struct Plan
{
    std::size_t pieceSize = defaultPieceSize;
    // How many pieces are encoded at once, each on a thread of its own, with
    // a writer thread beside them; 1 does all on the calling thread.
    unsigned threads = 1;
};

// Encodes a file into Morse code through the platform's file layer: reads
// it in pieces cut where no character is split, encodes them, joins them in
// order as one encoder reading the whole text would have written them, and
// writes them to the temporary, which is committed only when all is written.
// Memory holds a few pieces, whatever the file's size; the input is read on
// the calling thread, so that what cuts a read short there cuts the work
// short. A cancel request is seen before each read.
FileResult encodeThrough(FileLayer &files, const std::string &inputPath, Progress *progress, const Plan &plan);

// The most encoding threads worth starting here.
unsigned encodingThreads();

} // namespace tavik
