// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

// The encoder's window, as each toolkit's form builds it: a heading, a
// progress bar while a large file is read, the summary, the start of the
// Morse text, and Close. Its size follows its result, so each form lays it
// out; what it says and what its parts are called is written here once.
namespace tavik::description {

inline constexpr std::string_view className = "ResultWindow";
inline constexpr std::string_view title = "TAVIK.EXE";
// The title with the file's shown name: "TAVIK.EXE - NAME".
inline constexpr std::string_view titleSeparator = " - ";

// The window's parts, in the order of `parts` and of the tab order where
// they take the focus.
enum class Id : std::size_t { Heading, Progress, Summary, Morse, Close, count };

struct Part
{
    std::string_view name;           // the toolkit's object name, and what tests find
    std::string_view accessibleName; // what a screen reader says of it; empty: its text
    std::string_view caption;        // UTF-8; "&" marks the access key
};

inline constexpr Part parts[] = {
    {"heading", "", ""},                      // what is done to which file, in bold
    {"progress", "Progress", ""},             // while a large file is read
    {"summary", "Summary", ""},               // the report, or the failure
    {"morse", "Start of the Morse text", ""}, // shown when there is Morse to show
    {"close", "", "&Close"},                  // the default button
};
static_assert(std::size(parts) == static_cast<std::size_t>(Id::count), "one part for each Id, in the same order");

constexpr const Part &part(Id id)
{
    return parts[static_cast<std::size_t>(id)];
}

// The heading, as the work goes: "%1" is the file's shown name.
enum class Heading { Encoding, Encoded, Failed, NoFileName };

constexpr std::string_view headingPattern(Heading heading)
{
    switch (heading) {
    case Heading::Encoding:
        return "Encoding %1 ...";
    case Heading::Encoded:
        return "Encoded %1";
    case Heading::Failed:
        return "Could not encode %1";
    case Heading::NoFileName:
        return "No file name was given";
    }
    return {};
}

// The heading with the shown name in its place (UTF-8).
inline std::string headingText(Heading heading, std::string_view shownName)
{
    std::string text(headingPattern(heading));
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, shownName);
    return text;
}

} // namespace tavik::description
