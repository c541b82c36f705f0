// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

// FileName is a one-line box, and holds one line: text inserted into it (by
// typing, pasting or dropping) ends at its first line break. Both forms apply
// this to the box's text after each change.
namespace zelvane::description::main_window {

// LF, CR (and so CRLF), NEL, and the line and paragraph separators.
template<class Char>
constexpr bool isLineBreak(Char c)
{
    const auto code = static_cast<char32_t>(c);
    return code == U'\n' || code == U'\r' || code == U'\u0085' || code == U'\u2028' || code == U'\u2029';
}

// What to take out of the box's text `text` after an insertion that ended at
// `insertionEnd` (where the cursor then stands): the range [from, to), from
// the first line break to the insertion's end, or to the text's end if the
// insertion ended before the break. Empty (from == to) when the text holds
// no line break. Applied until it is empty, it leaves one line.
struct Cut
{
    std::size_t from = 0;
    std::size_t to = 0;
};

template<class Char>
constexpr Cut lineBreakCut(std::basic_string_view<Char> text, std::size_t insertionEnd)
{
    const auto found = std::find_if(text.begin(), text.end(), isLineBreak<Char>);
    if (found == text.end())
        return {text.size(), text.size()};
    const auto from = static_cast<std::size_t>(found - text.begin());
    return {from, insertionEnd > from && insertionEnd <= text.size() ? insertionEnd : text.size()};
}

} // namespace zelvane::description::main_window
