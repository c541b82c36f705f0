// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "file_result.h"
#include "pipeline.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavik {

// The file name from the command line: the arguments joined with single blanks,
// since the front end splits the typed name at blanks.
std::string joinArguments(int argc, const char *const argv[]);

// Encodes `inputPath` into `inputPath + ".morse"`, written through a
// temporary file in the same folder (one with no name where the file system
// has O_TMPFILE, else a hidden one) put into place only when complete, so a
// failure leaves no partial output and an older output untouched. The output gets the input's read and write
// permissions less the umask, its group (where the user may not give it that group, no group permissions) and its ACL
// so limited, and none the folder would give; until then it is open to its owner alone. Memory use does not grow with
// the file's size. The input is only read.
FileResult encodeFile(const std::string &inputPath, Progress *progress = nullptr,
                      std::size_t pieceSize = defaultPieceSize);

// Makes every signal that would end the process, and exit(), remove a
// temporary output first; a signal ignored at start stays ignored. A write
// beyond the file size limit then fails with an error instead of a signal.
void removeTemporaryOnExit();

// Removes the temporary output now, if there is one, and lets no other be
// made: for a program that ends while the work is still under way. Safe in a
// signal handler.
void removeTemporaryNow();

// For tests: called with the temporary output's descriptor right after it is
// made and after each later change of its group, permissions or ACL, so that
// a test can see who may open it at each of those moments. None by default.
using TemporaryChanged = void (*)(int fd);
void setTemporaryChangedHook(TemporaryChanged hook);

// For tests: whether the temporary output may be a file with no name
// (O_TMPFILE), as by default; false makes it the hidden file that file
// systems without O_TMPFILE get.
void setUnnamedTemporaries(bool allowed);

// For tests: called on the reading thread before each read of the input, with
// the number of bytes read so far, so that a test can hold the work at a point
// of its choosing (the progress of a large file, seen on any machine). None by
// default.
using BeforeRead = void (*)(std::uint64_t bytesRead);
void setBeforeReadHook(BeforeRead hook);

} // namespace tavik
