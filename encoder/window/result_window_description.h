// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

// The encoder's window, as each toolkit's form builds it: a heading, a
// progress bar while a large file is read, the summary, the start of the
// Morse text, and Close. What it says, what its parts are called and where
// they stand is written here once; its height follows its result.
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

// Where the parts stand, in dialog units: a quarter of the window font's
// average letter (of A-Z and a-z) across, an eighth of its line down, as the
// Windows dialog manager reads a dialog's layout, so that the window grows
// with its font. The parts stand one below the other inside the margin, at
// the window's width, `spacing` apart; a part that is hidden (the progress
// bar but while a large file is read, the Morse text but with a result)
// takes no room. Close stands under them at the right.
struct Layout
{
    int width;             // the client area's
    int margin;            // around the parts
    int spacing;           // between two parts
    int headingHeight;     // one line of bold text
    int progressHeight;    // the bar
    int summaryLineHeight; // a line of the summary, which has as many as it needs
    int summaryMaxLines;   // beyond these it scrolls
    int morseHeight;       // the start of the Morse text
    int closeWidth, closeHeight;
};

inline constexpr Layout layout = {320, 7, 4, 10, 10, 9, 12, 120, 50, 14};

// A font's dialog base units in pixels: its average letter across (the
// width of the sample over its length, rounded), its line down.
struct DialogBase
{
    int letter;
    int line;
};

inline constexpr std::string_view averageLetterSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

constexpr int across(int units, DialogBase base)
{
    return (units * base.letter + 2) / 4;
}

constexpr int down(int units, DialogBase base)
{
    return (units * base.line + 4) / 8;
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
