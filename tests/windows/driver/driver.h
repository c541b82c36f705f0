// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

// What the driver's groups share: check lines, keys and clicks as a user's,
// the program under test and its windows as a user finds them.

#include "check.h"
#include "expected_layouts.h"
#include "utf16.h"

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace driver {

using check::waitFor;

template<typename T>
std::string shown(const T &value)
{
    return std::to_string(value);
}
std::string shown(HWND value);
std::string shown(const std::string &value);
std::string shown(const std::wstring &value);
std::string shown(const RECT &r);
std::string shown(const POINT &p);

inline bool operator==(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT &a, const POINT &b)
{
    return a.x == b.x && a.y == b.y;
}

template<typename T>
bool checkEqual(const T &actual, const T &expected, const std::string &what)
{
    const bool ok = actual == expected;
    return check::that(
        ok, what + (ok ? " is " + shown(actual) : ": got " + shown(actual) + ", expected " + shown(expected)));
}

std::wstring text(HWND window);
std::wstring className(HWND window);

// Twips to pixels at a density, worked out here rather than taken from the
// program's code, so that the checks stay independent of it.
inline int toPixels(int twips, int dpi)
{
    return (twips * dpi + 720) / 1440;
}
// A rectangle given in twips, in pixels at a density.
RECT pixels(int left, int top, int width, int height, int dpi);

// tests/expected_layouts.txt as the Win32 form shows it: a control's place
// from its window's client area, its caption in UTF-16.
using zelvane::test::expectedControls;
using zelvane::test::ExpectedPart;
using zelvane::test::expectedPart;
inline RECT expectedPlace(const ExpectedPart &control, int dpi)
{
    const ExpectedPart placed = zelvane::test::expectedInWindow(control);
    return pixels(placed.left, placed.top, placed.width, placed.height, dpi);
}
inline RECT expectedClient(std::string_view window, int dpi)
{
    const ExpectedPart &part = expectedPart(window);
    return RECT{0, 0, toPixels(part.width, dpi), toPixels(part.height, dpi)};
}
inline std::wstring expectedCaption(const ExpectedPart &part)
{
    return zelvane::toWide(part.caption);
}
inline std::wstring expectedCaption(std::string_view window, std::string_view name = "-")
{
    return expectedCaption(expectedPart(window, name));
}

// Keys and the mouse, through SendInput (input.cpp).
void sendKey(WORD vk, bool up);
void sendKeys(std::initializer_list<WORD> held, WORD key);
void press(WORD key);
void type(const std::wstring &typed);
void click(HWND control);
HWND focusOf(HWND window);
bool readyForInput(HWND window, HWND button);
bool clickUntil(HWND window, HWND button, const std::function<bool()> &done);
bool pressAlt(WORD key, const std::function<bool()> &done, HWND edit = nullptr);
bool tabTo(HWND window, HWND control);

// Where the program is run from, and what every group is given.
struct Paths
{
    std::wstring program; // a copy of zelvane.exe in a folder with no encoder
    std::wstring encoderFolder;
    std::wstring record;
    std::wstring emptyFolder;
};

struct Run
{
    int dpi; // the density the Wine prefix was set to
    Paths paths;
};

// zelvane.exe, started for one check and ended with it (program.cpp).
class Zelvane
{
public:
    // Starts the program, with the test encoder on PATH or with none to be
    // found, and waits for MAIN to be shown and active.
    explicit Zelvane(const Run &run, bool withEncoder = true);
    Zelvane(const Zelvane &) = delete;
    Zelvane &operator=(const Zelvane &) = delete;
    ~Zelvane();

    explicit operator bool() const { return main != nullptr; }

    // Types into an empty FileName until a character arrives, then empties it
    // again: the keys reach the window once the X server has given it the
    // focus, and that focus resets the keyboard state.
    static void waitForKeys(HWND edit);

    // A visible top-level window of this class in the program's process.
    HWND find(const wchar_t *windowClass) const;
    HWND waitForWindow(const wchar_t *windowClass) const;

    // Brings the window to the front, so that the keys go to it.
    static bool activate(HWND window);

    // The exit code, once the process has ended, or -1.
    long exitCode(int seconds = 30) const;

    // What the test encoder recorded, and the command line it received (or
    // nothing in time).
    std::string record() const;
    std::string receivedCommandLine() const;

    HWND main = nullptr;

private:
    const Paths &paths_;
    PROCESS_INFORMATION process_ = {};
};

// The child windows in z-order, which is the dialog manager's tab order.
std::vector<HWND> children(HWND window);
HWND childWith(HWND window, const std::wstring &windowClass, const std::wstring &caption);

// MAIN's controls that take input, found as a user sees them.
struct MainControls
{
    HWND edit, ok, exit, about;
    bool found() const { return edit && ok && exit && about; }
};
MainControls controlsOf(HWND main);

// A control's rectangle in its window's client area.
RECT placeOf(HWND control);

// The message font at a density, as the program should use it.
LOGFONTW messageFont(UINT dpi);

bool underWine();

// A label sized to fit its text in the message font at a density.
void checkLabelWidth(HWND label, const std::string &name, int dpi);

// The groups, each in a file of its own.
void layoutMain(const Run &run);
void minimiseAndRestore(const Run &run);
void dpiChange(const Run &run);
void layoutAbout(const Run &run);
void iconOnDarkScheme(const Run &run);
void parity(const Run &run);
void keys(const Run &run);
void accessKeys(const Run &run);
void commandLine(const Run &run);
void oneLine(const Run &run);
void errorBox(const Run &run);
void about(const Run &run);
void fonts(const Run &run);

// Sets the message font of the Wine prefix or the Windows session, as the
// display settings do (fonts.cpp).
bool setMessageFont(int points, int dpi);
void exits(const Run &run);

} // namespace driver
