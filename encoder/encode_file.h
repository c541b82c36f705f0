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
};

struct FileResult
{
    bool ok = false;
    std::string inputPath;
    std::string outputPath;
    std::string error; // why it failed, naming the file
    EncodingStats stats;
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::string preview; // the start of the Morse text
};

// The file name from the command line: the arguments joined with single blanks,
// since the front end splits the typed name at blanks.
std::string joinArguments(int argc, const char *const argv[]);

// Encodes `inputPath` into `inputPath + ".morse"`, written through a temporary
// file in the same folder and renamed into place only when complete, so a
// failure leaves no partial output and an older output untouched. Memory use
// does not grow with the file's size. The input is only read.
FileResult encodeFile(const std::string &inputPath, Progress *progress = nullptr);

// Removes a temporary output if the process is ended by SIGINT, SIGTERM or SIGHUP.
void removeTemporaryOnSignal();

// The C locale's text for an error number, whatever the user's locale.
std::string errorText(int number);

} // namespace tavik
