// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Both windows at the prefix's message font: grown by one factor from their
// sizes in twips, never shrunk, and every caption, label and the typed text
// whole in its control, no control over another. Measured with the message
// font as the system gives it, against tests/expected_layouts.txt; the exact
// sizes at the default font are the layout group's.

#include "driver.h"

#include "form_win32.h"

#include <cstdlib>
#include <iterator>

namespace driver {

namespace {

// The message font's line and a text's extent in it.
class Font
{
public:
    // Takes a screen device context and selects the message font into it, so that texts are
    // measured with the font the windows are expected to use.
    explicit Font(int dpi)
        : logFont_(messageFont(static_cast<UINT>(dpi)))
        , font_(CreateFontIndirectW(&logFont_))
        , dc_(GetDC(nullptr))
        , old_(SelectObject(dc_, font_))
    {
        // Reads the font selected in the context at this moment, so it has to follow SelectObject.
        GetTextMetricsW(dc_, &metrics_);
    }
    // The destructor frees the font and the context; a copy would free them a second time.
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;
    ~Font()
    {
        // The order matters: a font must not be deleted while a context has it selected, so the
        // old object goes back first.
        SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
        DeleteObject(font_);
    }

    int line() const { return metrics_.tmHeight; }
    // Takes the text by value because it removes the marks from it: "&About" is measured as
    // "About".
    SIZE extent(std::wstring text) const
    {
        std::erase(text, L'&'); // the access key's mark is not drawn
        SIZE size = {};
        GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }
    std::string name() const { return zelvane::toUtf8(logFont_.lfFaceName) + " " + std::to_string(logFont_.lfHeight); }

private:
    // Members are initialised in the order they are declared, and each of the first four needs the
    // one before it or an earlier one; keep this order when changing the class.
    LOGFONTW logFont_;
    HFONT font_;
    HDC dc_;
    HGDIOBJ old_;
    TEXTMETRICW metrics_ = {};
};

// A control's outer rectangle in the window's client coordinates. The 2 makes MapWindowPoints
// treat the RECT as its two corner points; the null source window stands for the screen.
RECT inWindow(HWND control, HWND window)
{
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// Right and bottom edges lie just outside a rectangle, so the comparisons are strict: one that
// ends at 100 and one that starts at 100 only touch.
bool overlap(const RECT &a, const RECT &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Shared edges count as inside.
bool contains(const RECT &outer, const RECT &inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// Derives one growth factor from the client width, then holds the height and each control's place
// to it, checks that each text has room in the real font, and last compares the controls pairwise.
void checkWindow(HWND window, const std::string &windowName, int dpi)
{
    const std::vector<ExpectedPart> references = expectedControls(windowName);
    const Font font(dpi);
    const std::string at = " (" + font.name() + " at " + std::to_string(dpi) + " dpi)";
    RECT client;
    GetClientRect(window, &client);
    const RECT reference = expectedClient(windowName, dpi);
    const int width = reference.right, height = reference.bottom;
    check::that(client.right >= width && client.bottom >= height,
                windowName + " is at least its size in twips, " + std::to_string(width) + "x" + std::to_string(height)
                    + ": " + shown(client) + at);
    // For a reference of 300x200 and a client width of 360 the factor is 1.2, and the height may
    // be 239 to 241.
    const double factor = double(client.right) / width;
    check::that(std::abs(client.bottom - height * factor) <= 1,
                windowName + "'s client area grows by one factor, " + std::to_string(factor) + at);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    check::that(!(style & (WS_THICKFRAME | WS_MAXIMIZEBOX)), windowName + " can be neither resized nor maximised" + at);

    std::vector<HWND> controls;
    for (std::size_t i = 0; i < references.size(); ++i) {
        const ExpectedPart r = zelvane::test::expectedInWindow(references[i]);
        const std::string name = windowName + "'s " + r.name;
        // Ids run on from firstControlId in the order of the expected controls, so the two orders
        // must stay the same. A missing control ends the check, which keeps `controls` and
        // `references` in step for the pairs below.
        HWND control = GetDlgItem(window, zelvane::win32::firstControlId + static_cast<int>(i));
        if (!check::that(control != nullptr, name + " is there"))
            return;
        controls.push_back(control);
        const RECT place = inWindow(control, window);
        // The tolerance leaves room for rounding both in the conversion from twips and in the
        // growth. 1000 twips at 96 dpi are 67 pixels; grown by 1.2 that is 80.4, so 79 to 81 pass
        // and 82 does not.
        const auto grown = [factor, dpi](LONG got, int twips) {
            return std::abs(got - toPixels(twips, dpi) * factor) <= 1.5;
        };
        // A reference with zero width has only its position checked, not its size.
        const bool placed = grown(place.left, r.left) && grown(place.top, r.top)
            && (!r.width || (grown(place.right - place.left, r.width) && grown(place.bottom - place.top, r.height)));
        check::that(placed, name + " at its place in twips grown by the same factor: " + shown(place) + at);
        check::that(contains(client, place), name + " is inside the window" + at);

        const std::wstring caption = text(control);
        const std::wstring windowClass = className(control);
        RECT inside;
        GetClientRect(control, &inside);
        if (windowClass == L"Edit") {
            check::that(inside.bottom >= font.line(),
                        name + " holds a line of the font, " + std::to_string(font.line())
                            + " pixels, inside: " + shown(inside) + at);
        } else if (windowClass == L"Button" && !caption.empty()
                   && (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX) {
            // Inside the button's edge and its focus rectangle's margin.
            const int edge = 2 * GetSystemMetrics(SM_CXEDGE);
            const SIZE extent = font.extent(caption);
            // The margin is taken from both sides: with an SM_CXEDGE of 2, `edge` is 4 and a
            // button 80 pixels wide inside has 72 for its caption.
            check::that(extent.cx <= inside.right - 2 * edge && font.line() <= inside.bottom - 2 * edge,
                        name + "'s caption, " + std::to_string(extent.cx) + "x" + std::to_string(font.line())
                            + ", fits inside its edges: " + shown(inside) + at);
        } else if (windowClass == L"Static" && !caption.empty()) {
            // The width is left to this shared check; only the height is checked here.
            checkLabelWidth(control, name, dpi);
            check::that(place.bottom - place.top >= font.line(), name + " holds its line" + at);
        }
    }

    // No control over another; the frame's caption above the text box in it.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Starting at i + 1 takes each pair once and never compares a control with itself.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const RECT a = inWindow(controls[i], window), b = inWindow(controls[j], window);
            const bool framed = (className(controls[i]) == L"Button" && contains(a, b))
                || (className(controls[j]) == L"Button" && contains(b, a));
            // A control inside a group box overlaps it by design, so the pair is held to another
            // rule: with the frame's top at 10 and a line of 16 pixels, the inner control must
            // start at 26 or below.
            if ((GetWindowLongPtrW(controls[i], GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX && framed) {
                check::that(a.top + font.line() <= b.top,
                            windowName + "'s " + references[i].name + " caption ends above " + references[j].name + at);
                continue;
            }
            check::that(!overlap(a, b),
                        windowName + "'s " + references[i].name + " and " + references[j].name + " do not overlap"
                            + at);
        }
    }
}

} // namespace

// Reads the current metrics first, because the set call writes the whole structure: all but the
// message font's height goes back as it was.
bool setMessageFont(int points, int dpi)
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    // A negative height asks for the character height rather than the cell height. 9 points give
    // -12 at 96 dpi and -18 at 144.
    metrics.lfMessageFont.lfHeight = -MulDiv(points, dpi, 72);
    return SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics,
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)
        != FALSE;
}

// MAIN is measured before FrmAbout is opened from it. The wait for keys comes before Alt+A, which
// would be lost if MAIN did not yet have the keyboard. FrmAbout is left open at the end, and the
// program is ended with `zelvane`.
void fonts(const Run &run)
{
    Zelvane zelvane(run);
    if (!zelvane)
        return;
    checkWindow(zelvane.main, "MAIN", run.dpi);
    const MainControls controls = controlsOf(zelvane.main);
    if (controls.edit)
        Zelvane::waitForKeys(controls.edit);
    pressAlt('A', [&] { return zelvane.find(L"FrmAbout") != nullptr; }, controls.edit);
    HWND about = zelvane.waitForWindow(L"FrmAbout");
    if (!check::that(about != nullptr, "About opens"))
        return;
    checkWindow(about, "FrmAbout", run.dpi);
}

} // namespace driver
