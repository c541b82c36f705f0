// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The windows' frames, sizes, controls and their places, at the prefix's
// density and after a change of it, against tests/expected_layouts.txt.

#include "driver.h"

#include "icon.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace driver {

namespace {

// How the Win32 form shows a kind of control of the expected layouts.
struct ControlKind
{
    const wchar_t *windowClass;
    LONG buttonStyle; // BS_ type for buttons, else -1
};

ControlKind controlKind(const std::string &kind)
{
    if (kind == "frame")
        return {L"Button", BS_GROUPBOX};
    if (kind == "text")
        return {L"Edit", -1};
    if (kind == "default")
        return {L"Button", BS_DEFPUSHBUTTON};
    if (kind == "button")
        return {L"Button", BS_PUSHBUTTON};
    return {L"Static", -1}; // label, icon
}

// A font handle is the program's own, so only its presence can be read from
// here: none means the old System font. Under Wine, which does not answer
// WM_GETFONT (nor WM_GETICON) from another process, the labels' widths show
// the font instead.
void checkFont(HWND control, const std::string &name)
{
    DWORD_PTR font = 0;
    if (!SendMessageTimeoutW(control, WM_GETFONT, 0, 0, SMTO_BLOCK, 5000, &font) && underWine()) {
        std::printf("SKIP: %s's font handle (Wine does not answer WM_GETFONT from another process)\n", name.c_str());
        return;
    }
    check::that(font != 0, name + " has a font set, not the System font");
}

// Checks the picture's pixels against the icon: the pictogram in one colour,
// which stands out against the dialog colour (WCAG's 3:1 for graphics), on
// the dialog colour. Returns the pictogram's colour (0x00RRGGBB).
DWORD checkPicture(HWND picture, const std::string &name)
{
    // Read from the screen, as the user sees it: another process's window
    // drawing is not to be had from its own DC. Read again until drawn, each
    // time where the picture is then: the window manager may still be moving
    // the window into its place.
    RECT r;
    GetWindowRect(picture, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    int wrong = 0;
    DWORD ink = 0;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const DWORD background = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    const zelvane::IconBitmap &icon = zelvane::programIcon();
    constexpr int size = zelvane::IconBitmap::size;
    const auto compare = [&] {
        GetWindowRect(picture, &r);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void *bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
        GdiFlush();
        const auto *pixels = static_cast<const DWORD *>(bits);
        const auto inPictogram = [&](int x, int y) { return icon.black(y * size / height, x * size / width); };
        // The pictogram's colour: that of its top left corner.
        const int corner = 2 * height / size + height / size / 2, cornerX = 2 * width / size + width / size / 2;
        ink = pixels[corner * width + cornerX] & 0xFFFFFF;
        wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if ((pixels[y * width + x] & 0xFFFFFF) != (inPictogram(x, y) ? ink : background))
                    ++wrong;
            }
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return wrong == 0 && ink != background;
    };
    waitFor(compare, 20);
    check::that(wrong == 0 && ink != background,
                name + " draws the icon hard-edged at " + std::to_string(width) + "x" + std::to_string(height) + " ("
                    + std::to_string(wrong) + " pixels neither the pictogram's colour nor the background)");
    const auto rgb = [](DWORD colour) {
        return zelvane::Rgb{static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                            static_cast<unsigned char>(colour)};
    };
    const double ratio = zelvane::contrastRatio(rgb(ink), rgb(background));
    char shownRatio[16];
    std::snprintf(shownRatio, sizeof shownRatio, "%.2f", ratio);
    check::that(ratio >= zelvane::iconContrast,
                name + "'s pictogram stands out: " + shownRatio + ":1 against the dialog colour, 3:1 at least");
    return ink;
}

// Per-monitor awareness, as the manifest asks: the window is sized for its
// monitor's DPI, not scaled up by the system.
void checkDpiAwareness(HWND window)
{
    using WindowContext = HANDLE(WINAPI *)(HWND);
    using Awareness = int(WINAPI *)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto windowContext = reinterpret_cast<WindowContext>(
        reinterpret_cast<void *>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
    const auto awareness = reinterpret_cast<Awareness>(
        reinterpret_cast<void *>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (!check::that(windowContext && awareness, "the system has the per-monitor DPI functions"))
        return;
    checkEqual(awareness(windowContext(window)), 2, "MAIN's DPI awareness (2: per monitor)");
}

void checkIcons(HWND window, const std::string &name)
{
    DWORD_PTR big = 0, small = 0;
    const bool answered = SendMessageTimeoutW(window, WM_GETICON, ICON_BIG, 0, SMTO_BLOCK, 5000, &big)
        && SendMessageTimeoutW(window, WM_GETICON, ICON_SMALL, 0, SMTO_BLOCK, 5000, &small);
    if (!answered && underWine()) {
        std::printf("SKIP: %s's icons (Wine does not answer WM_GETICON from another process)\n", name.c_str());
        return;
    }
    check::that(answered && big && small, name + " has big and small icons");
}

} // namespace

void layoutMain(const Run &run)
{
    Zelvane zelvane(run);
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_EXSTYLE));
    checkEqual(text(main), expectedCaption("MAIN"), "MAIN's title");
    check::that((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX),
                "MAIN has a caption, a system menu and a minimise box");
    check::that(!(style & WS_MAXIMIZEBOX) && !(style & WS_THICKFRAME) && !(style & WS_POPUP),
                "MAIN has no maximise box and no sizing border");
    check::that(!GetWindow(main, GW_OWNER) && !(exStyle & WS_EX_TOOLWINDOW) && (exStyle & WS_EX_APPWINDOW),
                "MAIN is unowned and in the task bar");
    check::that(!(exStyle & WS_EX_TOPMOST), "MAIN is not topmost");
    checkIcons(main, "MAIN");
    HICON large = nullptr;
    check::that(ExtractIconExW(run.paths.program.c_str(), 0, &large, nullptr, 1) == 1 && large,
                "zelvane.exe carries the program icon");
    if (large)
        DestroyIcon(large);
    checkDpiAwareness(main);
    RECT client;
    GetClientRect(main, &client);
    checkEqual(client, expectedClient("MAIN", run.dpi), "MAIN's client area at " + std::to_string(run.dpi) + " dpi");

    // In z-order, which the dialog manager's Tab follows: the frame, which
    // takes no focus, just before the text box it holds (its caption names the
    // box for screen readers), then the tab order.
    const std::vector<HWND> controls = children(main);
    const std::vector<ExpectedPart> expected = expectedControls("MAIN");
    checkEqual(controls.size(), expected.size(), "the number of MAIN's controls");
    for (std::size_t i = 0; i < std::min(controls.size(), expected.size()); ++i) {
        const ExpectedPart &c = expected[i];
        const ControlKind kind = controlKind(c.kind);
        HWND control = controls[i];
        const std::string name = c.name;
        checkEqual(className(control), std::wstring(kind.windowClass), name + "'s class");
        checkEqual(text(control), expectedCaption(c), name + "'s caption");
        checkEqual(placeOf(control), expectedPlace(c, run.dpi), name + "'s place");
        const auto controlStyle = GetWindowLongPtrW(control, GWL_STYLE);
        if (kind.buttonStyle >= 0)
            checkEqual(static_cast<LONG>(controlStyle & BS_TYPEMASK), kind.buttonStyle, name + "'s button type");
        checkEqual((controlStyle & WS_TABSTOP) != 0, kind.buttonStyle != BS_GROUPBOX,
                   name + " is a tab stop (1) or not (0)");
        checkFont(control, name);
    }
    if (HWND edit = controlsOf(main).edit) {
        const auto editStyle = GetWindowLongPtrW(edit, GWL_STYLE);
        check::that(!(editStyle & (ES_MULTILINE | ES_NUMBER | ES_PASSWORD | ES_UPPERCASE | ES_LOWERCASE | ES_READONLY))
                        && (editStyle & ES_AUTOHSCROLL),
                    "FileName is a plain single-line box that scrolls");
        check::that(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0) > 32767, "FileName has no 32,767-character limit");
        waitFor([&] { return focusOf(main) == edit; }, 20);
        checkEqual(focusOf(main), edit, "the focus at start (FileName)");
    }
}

// Minimised and restored.
void minimiseAndRestore(const Run &run)
{
    Zelvane zelvane(run);
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    check::that(waitFor([&] { return IsIconic(main) != FALSE; }, 20), "MAIN minimises");
    // The X window manager answers the minimising some time later, and Wine
    // follows its answer: under load it can come after the restoring and
    // minimise MAIN again, as the window manager would, so the restoring is
    // asked for again whenever MAIN is found minimised.
    RECT client;
    const RECT restored = expectedClient("MAIN", run.dpi);
    check::that(waitFor([&] {
                    if (IsIconic(main)) {
                        PostMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0);
                        waitFor([&] { return !IsIconic(main); }, 1);
                        return false;
                    }
                    return GetClientRect(main, &client) && client == restored;
                }),
                "MAIN is restored");
    checkEqual(client, restored, "MAIN's client area after restoring");
}

// Moved to a monitor of twice the density, as Windows tells a per-monitor
// aware window with WM_DPICHANGED: Wine has one monitor, so the message is
// sent as Windows would send it. In a run of its own, so that no late answer
// of the window manager to an earlier minimising or restoring meets it.
void dpiChange(const Run &run)
{
    Zelvane zelvane(run);
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    const MainControls controls = controlsOf(main);
    RECT client;

    // Under Wine the title bar stays at the system's DPI and the X window
    // manager places the frame, so of the new outer size only that it holds
    // the new client area is checked; the controls are laid out anew.
    const int newDpi = run.dpi * 2;
    RECT suggested;
    GetWindowRect(main, &suggested);
    SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi), reinterpret_cast<LPARAM>(&suggested));
    const std::string at = " at " + std::to_string(newDpi) + " dpi";
    const RECT grown = expectedClient("MAIN", newDpi);
    waitFor([&] {
        return !IsIconic(main) && GetClientRect(main, &client) && client.right >= grown.right
            && client.bottom >= grown.bottom;
    });
    check::that(client.right >= grown.right && client.bottom >= grown.bottom,
                "MAIN grows to hold its client area" + at + ": " + shown(client));
    const RECT editPlace = expectedPlace(expectedPart("MAIN", "FileName"), newDpi);
    const RECT aboutPlace = expectedPlace(expectedPart("MAIN", "Command3"), newDpi);
    // A place is read in two calls, the control's screen rectangle and its
    // parent's client origin: while the window manager still moves the grown
    // window, the two can come from different places of it. The places the
    // wait read are the ones checked: read once more, a place that was right
    // could be read torn by a move.
    RECT edit = {}, about = {};
    waitFor(
        [&] {
            edit = placeOf(controls.edit);
            about = placeOf(controls.about);
            return edit == editPlace && about == aboutPlace;
        },
        20);
    checkEqual(edit, editPlace, "FileName's place" + at);
    checkEqual(about, aboutPlace, "About's place" + at);
}

void layoutAbout(const Run &run)
{
    Zelvane zelvane(run);
    if (!zelvane)
        return;
    const auto aboutOpen = [&] { return zelvane.find(L"FrmAbout") != nullptr; };
    pressAlt('A', aboutOpen, controlsOf(zelvane.main).edit);
    HWND about = zelvane.waitForWindow(L"FrmAbout");
    if (!check::that(about != nullptr, "About opens"))
        return;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(about, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(about, GWL_EXSTYLE));
    checkEqual(text(about), expectedCaption("FrmAbout"), "FrmAbout's title, with its trailing blank");
    check::that((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && (exStyle & WS_EX_DLGMODALFRAME),
                "FrmAbout has a dialog frame, a caption and a system menu");
    check::that(!(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)),
                "FrmAbout has no minimise or maximise box");
    checkEqual(GetWindow(about, GW_OWNER), zelvane.main, "FrmAbout's owner (MAIN: not in the task bar)");
    check::that(!(exStyle & WS_EX_APPWINDOW), "FrmAbout asks for no task-bar button");
    RECT client;
    GetClientRect(about, &client);
    const RECT size = expectedClient("FrmAbout", run.dpi);
    checkEqual(client, size, "FrmAbout's client area at " + std::to_string(run.dpi) + " dpi");

    // A label's size fits its text: only its corner is fixed.
    for (const ExpectedPart &c : expectedControls("FrmAbout")) {
        const std::string name = c.name;
        const std::wstring caption = expectedCaption(c);
        const wchar_t *windowClass = controlKind(c.kind).windowClass;
        HWND control = childWith(about, windowClass, caption);
        if (!check::that(control != nullptr,
                         name + " is there: " + zelvane::toUtf8(windowClass) + " " + shown(caption)))
            continue;
        const RECT place = placeOf(control);
        const RECT at = expectedPlace(c, run.dpi);
        if (c.width) {
            checkEqual(place, at, name + "'s place");
            if (c.kind == "icon")
                checkEqual(checkPicture(control, name), DWORD{0},
                           name + "'s pictogram colour (black on a light scheme)");
        } else {
            checkEqual(place.left, at.left, name + "'s left edge");
            checkEqual(place.top, at.top, name + "'s top");
            check::that(place.right <= size.right, name + " fits in the window");
            checkLabelWidth(control, name, run.dpi);
            checkFont(control, name);
        }
    }
    checkEqual(children(about).size(), expectedControls("FrmAbout").size(), "the number of FrmAbout's controls");
    if (HWND ok = childWith(about, L"Button", expectedCaption("FrmAbout", "CommandOk"))) {
        checkEqual(static_cast<LONG>(GetWindowLongPtrW(ok, GWL_STYLE) & BS_TYPEMASK), LONG(BS_DEFPUSHBUTTON),
                   "CommandOk is the default button");
        // The focus moves in once the window is active, shortly after it appears.
        waitFor([&] { return focusOf(about) == ok; }, 20);
        checkEqual(focusOf(about), ok, "the focus in FrmAbout (CommandOk)");
    }
}

// About under a dark colour scheme, as a user's high-contrast or dark
// settings give it: the pictogram stands out on the dark dialog colour. The
// scheme is the Wine session's own, put back afterwards.
void iconOnDarkScheme(const Run &run)
{
    const int elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
    const COLORREF saved[] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT)};
    const COLORREF dark[] = {RGB(0x35, 0x35, 0x35), RGB(0xee, 0xee, 0xec)};
    if (!check::that(SetSysColors(2, elements, dark) != 0, "a dark scheme set"))
        return;
    struct Restore
    {
        const int *elements;
        const COLORREF *colours;
        ~Restore() { SetSysColors(2, elements, colours); }
    } const restore{elements, saved};
    Zelvane zelvane(run);
    if (!zelvane)
        return;
    const auto aboutOpen = [&] { return zelvane.find(L"FrmAbout") != nullptr; };
    pressAlt('A', aboutOpen, controlsOf(zelvane.main).edit);
    HWND about = zelvane.waitForWindow(L"FrmAbout");
    if (!check::that(about != nullptr, "About opens"))
        return;
    if (HWND picture = childWith(about, L"Static", L""))
        check::that(checkPicture(picture, "Picture1 on a dark scheme") != 0, "the pictogram is not black there");
    else
        check::that(false, "Picture1 is there");
    SendMessageW(about, WM_CLOSE, 0, 0);
}

} // namespace driver
