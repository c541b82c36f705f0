// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "morse.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tavik {

// Shared with a window that shows progress and may cancel.
struct Progress
{
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<std::uint64_t> bytesTotal{0}; // 0 when the size is not known
    std::atomic<bool> cancel{false};
    // Set while the work waits on a read of its input, which a pipe may
    // never answer: a window that closes then need not wait for it.
    std::atomic<bool> reading{false};
};

// What encoding a file gave, the same from the file layer of every platform.
struct FileResult
{
    bool ok = false;
    std::string inputPath;
    std::string outputPath;
    std::string error; // why it failed, naming the file as shownName() shows it
    EncodingStats stats;
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::string preview; // the start of the Morse text
};

} // namespace tavik
