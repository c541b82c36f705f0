// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

// A window described without any toolkit: each toolkit's form builds the
// window and every control in it from this, so that the forms cannot drift
// apart. Each window's description names its controls by an enumeration as
// well, in the order of its controls: the forms reach a control through it,
// so that a control the code wants and the description lacks does not build.
namespace zelvane::description {

enum class Kind {
    GroupBox,   // a frame with a caption; takes no focus
    TextBox,    // a single-line text box, no length limit, no filter
    PushButton, // Enter on it, or on the window with it as the default, presses it
    Label,      // one line of text, sized to fit it: its width and height are 0
    Icon,       // the program's icon, at its natural size, no border
};

inline constexpr std::size_t noParent = static_cast<std::size_t>(-1);

// Positions and sizes in twips, 1440 to the inch, from the top-left corner of
// the parent's client area (the window's, or the frame's at index `parent`).
struct Control
{
    std::string_view name; // the toolkit's object name, and what tests find
    Kind kind;
    std::string_view caption; // UTF-8; "&" marks the access key
    int left, top, width, height;
    int tabIndex;
    std::size_t parent = noParent;
    bool defaultButton = false;
};

enum class Border {
    FixedSingle, // caption, system menu, minimise and close boxes
    FixedDialog, // caption, system menu and close box
};

enum class Placement {
    SystemDefault,  // where the window system puts a new window
    CentredOnScreen // on the work area of its owner's screen, every time it opens
};

struct Window
{
    std::string_view className; // the toolkit's class name for the window
    std::string_view title;
    int clientWidth, clientHeight; // twips
    Border border;
    Placement placement;
    bool inTaskBar; // else the window has an owner, whose task-bar button it shares
    std::span<const Control> controls;
};

// A message box: a title, one text that the caller gives, one button that
// answers it, modal for the whole program and kept above other windows. It
// takes its size from its text, so it has no twips; its frame is a fixed
// dialog's, owned by the window it reports for.
struct MessageBox
{
    std::string_view className; // the toolkit's object name for the box
    std::string_view title;
    std::string_view textName;      // the text's object name
    std::string_view buttonName;    // the button's object name
    std::string_view buttonCaption; // UTF-8; "&" marks the access key
};

// A control's index in its window's controls, from the window's enumeration.
template<typename Id>
constexpr std::size_t index(Id id)
{
    return static_cast<std::size_t>(id);
}

inline constexpr int twipsPerInch = 1440;

// Twips at a density in dots per inch, rounded to the nearest pixel:
// 4095 twips are 273 pixels at 96 dpi and 410 at 144.
constexpr int toPixels(int twips, int dpi)
{
    return (twips * dpi + twipsPerInch / 2) / twipsPerInch;
}

// The twips are read as the Windows dialog manager reads a dialog's layout: in
// units that grow with the dialog's font. They fit a font whose line is up to
// 15 pixels at 96 dpi (what the text box holds inside its frame) and whose
// average letter of A-Z and a-z is up to 7.5 pixels (the labels then end
// clear of OK and of the window's edge); DejaVu Sans 9 and the Windows dialog
// font are such fonts. A font that needs more room makes the whole layout
// grow by one factor, so that it keeps its shape; it never shrinks.
inline constexpr double roomForLine = 15.0;
inline constexpr double roomForAverageLetter = 7.5;
inline constexpr std::string_view averageLetterSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A font as the layout needs it, in pixels at the density it was measured at:
// its line (ascent and descent) and the width of averageLetterSample.
struct FontMeasure
{
    double line;
    double sampleWidth;
};

// The factor a layout grows by for a font measured at `dpi`: 1, or more
// where the font needs more room than the twips give.
inline double fontScale(FontMeasure font, int dpi)
{
    const double density = dpi / 96.0;
    const double letter = font.sampleWidth / static_cast<double>(averageLetterSample.size());
    return std::max({1.0, font.line / (roomForLine * density), letter / (roomForAverageLetter * density)});
}

// Twips at a density, grown by a font's scale, rounded to the nearest pixel.
inline int toPixels(int twips, int dpi, double scale)
{
    if (scale == 1.0)
        return toPixels(twips, dpi);
    return static_cast<int>(std::floor(twips * dpi * scale / twipsPerInch + 0.5));
}

constexpr bool takesFocus(Kind kind)
{
    return kind == Kind::TextBox || kind == Kind::PushButton;
}

// The indices of the controls that take the focus, in tab order.
inline std::vector<std::size_t> tabOrder(const Window &window)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < window.controls.size(); ++i) {
        if (takesFocus(window.controls[i].kind))
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return window.controls[a].tabIndex < window.controls[b].tabIndex;
    });
    return order;
}

} // namespace zelvane::description
