// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

// FileName is a one-line box, and holds one line: text inserted into it (by
// typing, pasting or dropping) ends at its first line break. Both forms apply
// this to the box's text after each change.
namespace zelvane::one_line {

// LF, CR (and so CRLF), NEL, and the line and paragraph separators.
template<class Char>
constexpr bool isLineBreak(Char c)
{
    const auto code = static_cast<char32_t>(c);
    return code == U'\n' || code == U'\r' || code == U'\u0085' || code == U'\u2028' || code == U'\u2029';
}

// A range [from, to) of the box's text to take out; empty when from == to.
struct Cut
{
    std::size_t from = 0;
    std::size_t to = 0;
};

// What to take out of the box's text after a change from `before`, which
// holds one line, to `after`: from the first line break in what was inserted
// to the insertion's end, so that no part of `before` goes. The insertion is
// what `after` holds between the start and the end it shares with `before`;
// where repeated characters leave its place open, it ends at `cursor` if it
// can, else as far to the right as it can. (An input method may leave the
// cursor anywhere, and text set whole puts it at one end.)
template<class Char>
constexpr Cut insertedLineBreakCut(std::basic_string_view<Char> before, std::basic_string_view<Char> after,
                                   std::size_t cursor)
{
    const auto found = std::find_if(after.begin(), after.end(), isLineBreak<Char>);
    if (found == after.end())
        return {after.size(), after.size()};
    const auto from = static_cast<std::size_t>(found - after.begin());
    if (std::find_if(before.begin(), before.end(), isLineBreak<Char>) != before.end())
        return {from, after.size()};
    // The longest shared start, then the longest shared end of the rest.
    std::size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    std::size_t end = 0;
    while (end < before.size() - start && end < after.size() - start
           && before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    // The insertion may lie further left by as many characters as its end
    // repeats of what comes before it, in both texts alike.
    std::size_t insertionEnd = after.size() - end;
    for (std::size_t shift = 1; shift <= start; ++shift) {
        if (after[start - shift] != after[after.size() - end - shift]
            || before[start - shift] != before[before.size() - end - shift])
            break;
        if (after.size() - end - shift == cursor)
            insertionEnd = cursor;
    }
    return {from, insertionEnd};
}

} // namespace zelvane::one_line
