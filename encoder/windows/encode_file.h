// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "file_result.h"
#include "utf16.h"

#include <string>
#include <string_view>

namespace tavik {

// The file name in a Windows command line: what follows the program's name
// (quoted or not) and the one blank after it, exactly as typed, blanks kept;
// one pair of quotes around the whole is removed.
std::wstring fileNameFromCommandLine(std::wstring_view commandLine);

// Encodes the file into its name + L".morse" beside it, named after the file
// as the system opened it (so "a.txt " writes a.txt.morse), through a
// temporary file in the same folder that is flushed and moved into place only
// when complete; on every failure the temporary is removed, and an older
// output stays as it was. The temporary is marked for deletion by the system
// until it is complete, so that even an ended process leaves none behind.
// Names Windows keeps for devices (CON, NUL, COM1 ...) and character devices
// are refused as not text files. Paths in the result are UTF-8.
FileResult encodeFile(const std::wstring &inputPath, Progress *progress = nullptr);

using zelvane::toUtf8;
using zelvane::toWide;

} // namespace tavik
