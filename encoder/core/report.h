// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "file_result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavik {

// A character as a reader can see it: 'x' for a visible one, U+0009 for one
// that is invisible or would reorder the text around it, "byte 0x80" for a
// byte that is not UTF-8.
std::string describeCharacter(const std::string &text);

// A file's name as it may be shown on a console or in a window: controls,
// format characters and the other characters `describeCharacter` names by
// code point written "\e"-style (\a \b \t \n \v \f \r \e) or as <U+202E>,
// and each byte that is not UTF-8 as \xFF; everything else as it is. Raw, a
// name could move a terminal's cursor, retitle it or reorder the text around it.
std::string shownName(std::string_view name);

// What a name refused as no text file opens.
enum class NotText { Folder, Device };

// Why the name is refused, in the same words on every platform:
// "\"/dev/null\" is a device, not a text file", the name as shownName shows it.
std::string notATextFile(std::string_view name, NotText what);

// The report on a finished encoding, as lines of plain text: the output path,
// the counts, and the first few distinct characters with no code, each with
// how often and where it first stands.
std::string formatSummary(const FileResult &result);

// How much of an input of no known size (a pipe) has been read:
// "Read 1,234,567 bytes (1.2 MB) so far".
std::string formatAmountRead(std::uint64_t bytes);

// The first `maxLines` lines of the Morse text, each cut at `maxColumns`.
std::string formatPreview(const std::string &morse, int maxLines, std::size_t maxColumns);

// The usage, for the console and for the window of either form. Lines of
// at most 72 columns, which the Win32 form's summary holds unbroken.
inline constexpr char usageText[] = "usage: TAVIK.EXE FILE\n"
                                    "Encodes the text file FILE into International Morse code and writes it\n"
                                    "to FILE.morse beside it. All that follows the program's name is the\n"
                                    "file's name: a name with blanks needs no quotes.\n";

} // namespace tavik
