// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "file_result.h"

#include <string>
#include <string_view>

namespace tavik {

// The file name in a Windows command line: what follows the program's name
// (quoted or not) and the one blank after it, exactly as typed, blanks kept;
// one pair of quotes around the whole is removed.
std::wstring fileNameFromCommandLine(std::wstring_view commandLine);

// Encodes the file into its name + L".morse" beside the name as given, in the
// folder named, also where the name is a link to a file elsewhere; the output
// takes the name the folder holds (so "a.txt " and "A.TXT" write
// a.txt.morse). It is written through a temporary file in the same folder
// that is flushed and moved into place only when complete; on every failure
// the temporary is removed, and an older output stays as it was. The temporary is marked for deletion by the system
// until it is complete, so that even an ended process leaves none behind.
// Names Windows keeps for devices (CON, NUL, COM1 ...) and character devices
// are refused as not text files. Paths in the result are UTF-8.
FileResult encodeFile(const std::wstring &inputPath, Progress *progress = nullptr);

} // namespace tavik
