// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

// A window described without any toolkit: each toolkit's form builds its
// window from this, so that the forms cannot drift apart.
namespace zelvane::form {

enum class Kind {
    GroupBox, // a frame with a caption; takes no focus
    TextBox,  // a single-line text box, no length limit, no filter
    PushButton,
    Label,   // one line of text, sized to fit it
    Picture, // the program icon, at its natural size, no border
};

// Positions and sizes in twips, 1440 to the inch, from the top-left corner of
// the parent's client area (the window's, or the frame's named in `parent`).
struct Control
{
    std::string_view name;
    Kind kind;
    std::string_view caption; // UTF-8; "&" marks the access key
    int left, top, width, height;
    int tabIndex;
    std::string_view parent = {};
    bool defaultButton = false;
};

enum class Border {
    FixedSingle, // caption, system menu, minimise and close boxes
    FixedDialog, // caption, system menu and close box
};

enum class Placement {
    SystemDefault,  // where the window system puts a new window
    CentredOnScreen // on the work area of the screen, every time it opens
};

struct Window
{
    std::string_view className;
    std::string_view title;
    int clientWidth, clientHeight; // twips
    Border border;
    Placement placement;
    bool inTaskBar;
    std::span<const Control> controls;
};

inline constexpr int twipsPerInch = 1440;

// Twips at a density in dots per inch, rounded to the nearest pixel:
// 4095 twips are 273 pixels at 96 dpi and 410 at 144.
constexpr int toPixels(int twips, int dpi)
{
    return (twips * dpi + twipsPerInch / 2) / twipsPerInch;
}

constexpr bool takesFocus(Kind kind)
{
    return kind == Kind::TextBox || kind == Kind::PushButton;
}

} // namespace zelvane::form
