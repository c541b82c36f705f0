// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tavik {

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG) as the C
// library names it ("UTF-8", "ISO-8859-2", "ANSI_X3.4-1968" for C); that of
// the C locale where the locale named is not on the system, as the C
// library then takes it.
std::string localeCharset();

// UTF-8 text (a report, a message, whose names shownName has made safe) for a
// console in `charset`: as it is where that is UTF-8. Elsewhere each
// character the set has is converted to it, and each byte of one it has not,
// or of one whose form there holds a byte 0x80-0x9F (a C1 control, such as
// the CSI of 0x9B, to an 8-bit terminal), is written \xC4 as other bytes
// that cannot be shown are.
std::string forConsole(std::string_view text, const std::string &charset);

} // namespace tavik
