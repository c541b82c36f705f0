// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace zelvane {

// UTF-8 to UTF-16 and back, as the Windows API takes and gives text. Invalid
// sequences become U+FFFD.
std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

} // namespace zelvane
