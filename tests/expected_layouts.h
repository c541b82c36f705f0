// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The expected layouts of tests/expected_layouts.txt, for the C++ harnesses
// (the Qt tests and the Windows driver): read once, at the path the build
// gives in ZELVANE_EXPECTED_LAYOUTS.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::test {

struct ExpectedPart
{
    std::string window, name, parent, kind;
    int left = 0, top = 0, width = 0, height = 0; // twips
    std::string caption;                          // UTF-8
};

inline std::vector<ExpectedPart> readExpectedLayouts(const char *path)
{
    std::ifstream table(path);
    if (!table) {
        std::fprintf(stderr, "cannot read the expected layouts at %s\n", path);
        std::abort();
    }
    std::vector<ExpectedPart> parts;
    std::string line;
    while (std::getline(table, line)) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        ExpectedPart part;
        fields >> part.window >> part.name >> part.parent >> part.kind >> part.left >> part.top >> part.width
            >> part.height;
        const std::size_t open = line.find('"'), close = line.rfind('"');
        if (!fields || open == std::string::npos || close == open) {
            std::fprintf(stderr, "a line of the expected layouts that does not read: %s\n", line.c_str());
            std::abort();
        }
        part.caption = line.substr(open + 1, close - open - 1);
        parts.push_back(part);
    }
    return parts;
}

// The whole table, read on first use.
inline const std::vector<ExpectedPart> &expectedLayouts()
{
    static const std::vector<ExpectedPart> parts = readExpectedLayouts(ZELVANE_EXPECTED_LAYOUTS);
    return parts;
}

// One window ("-") or control of the table; a name it lacks ends the test.
inline const ExpectedPart &expectedPart(std::string_view window, std::string_view name = "-")
{
    for (const ExpectedPart &part : expectedLayouts()) {
        if (part.window == window && part.name == name)
            return part;
    }
    std::fprintf(stderr, "no expected layout for %.*s %.*s\n", int(window.size()), window.data(), int(name.size()),
                 name.data());
    std::abort();
}

// A window's controls in the table's order (the order its form creates them
// in), or only those of one kind; the texts of a state are none.
inline std::vector<ExpectedPart> expectedControls(std::string_view window, std::string_view kind = {})
{
    std::vector<ExpectedPart> controls;
    for (const ExpectedPart &part : expectedLayouts()) {
        if (part.window == window && part.name != "-" && part.kind != "state" && (kind.empty() || part.kind == kind))
            controls.push_back(part);
    }
    return controls;
}

// A control with its place from its window's client area: its parents'
// corners added, as a form whose frames hold no child windows places it.
inline ExpectedPart expectedInWindow(const ExpectedPart &control)
{
    ExpectedPart placed = control;
    for (std::string parent = control.parent; parent != control.window;) {
        const ExpectedPart &holder = expectedPart(control.window, parent);
        placed.left += holder.left;
        placed.top += holder.top;
        parent = holder.parent;
    }
    return placed;
}

// The ERROR box's text for a system error number and its text (UTF-8).
inline std::string expectedErrorText(long long number, std::string_view description)
{
    std::string text = expectedPart("ERROR", "Text").caption;
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::to_string(number));
    if (const std::size_t at = text.find("%2"); at != std::string::npos)
        text.replace(at, 2, description);
    return text;
}

// The encoder's heading in a state of the work ("encoding", "encoded",
// "failed", "noname") for a file's shown name (UTF-8).
inline std::string expectedHeading(std::string_view state, std::string_view shownName = {})
{
    std::string text = expectedPart("ResultWindow", "heading." + std::string(state)).caption;
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, shownName);
    return text;
}

// What the encoder's heading starts with in a state, whatever the file.
inline std::string expectedHeadingStart(std::string_view state)
{
    const std::string text = expectedPart("ResultWindow", "heading." + std::string(state)).caption;
    return text.substr(0, text.find("%1"));
}

// Twips at a density, rounded to the nearest pixel.
constexpr int expectedPixels(int twips, int dpi = 96)
{
    return (twips * dpi + 720) / 1440;
}

} // namespace zelvane::test
