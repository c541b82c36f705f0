// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The program under test as a user finds it: started, its windows and
// controls found, what its encoder received.

#include "driver.h"

#include <cstdio>

namespace driver {

namespace {

// Carries a search into EnumWindows through its LPARAM and the match back out; found stays null
// when no window fits.
struct WindowSearch
{
    DWORD process;
    const wchar_t *windowClass;
    HWND found = nullptr;
};

// Returning FALSE stops the enumeration at the first match. A window that exists but is not yet
// visible is passed over, so a caller that polls gets it only once it is shown.
BOOL CALLBACK findInProcess(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<WindowSearch *>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && IsWindowVisible(window) && className(window) == search->windowClass) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

std::string shown(HWND value)
{
    char number[32];
    std::snprintf(number, sizeof number, "window %p", static_cast<void *>(value));
    return number;
}
std::string shown(const std::string &value)
{
    std::string quoted(1, '"');
    quoted.append(value).push_back('"');
    return quoted;
}
std::string shown(const std::wstring &value)
{
    return shown(zelvane::toUtf8(value));
}
// Gives width and height, not the right and bottom edges: {10, 20, 110, 50} reads "(10,20
// 100x30)".
std::string shown(const RECT &r)
{
    char place[96];
    std::snprintf(place, sizeof place, "(%ld,%ld %ldx%ld)", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return place;
}
std::string shown(const POINT &p)
{
    char place[64];
    std::snprintf(place, sizeof place, "(%ld,%ld)", p.x, p.y);
    return place;
}

// Sends WM_GETTEXT itself because GetWindowTextW does not read the text of a control in another
// process, and the program's controls are in one.
std::wstring text(HWND window)
{
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // One more for the terminating null, which WM_GETTEXT counts in the buffer's size but not in
    // its result: "abc" needs 4, and 3 are copied and kept.
    std::wstring value(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, value.size(), reinterpret_cast<LPARAM>(value.data()));
    value.resize(static_cast<std::size_t>(copied));
    return value;
}

std::wstring className(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Converts the width and height by themselves and adds them to the converted corner. Converting
// left + width in one go could differ by a pixel where the conversion rounds.
RECT pixels(int left, int top, int width, int height, int dpi)
{
    return {toPixels(left, dpi), toPixels(top, dpi), toPixels(left, dpi) + toPixels(width, dpi),
            toPixels(top, dpi) + toPixels(height, dpi)};
}

// Starts the program, waits for MAIN and makes sure that keys reach it. If the start or the wait
// fails, a failed check is recorded and the rest is skipped.
Zelvane::Zelvane(const Run &run, bool withEncoder)
    : paths_(run.paths)
{
    const std::wstring path = withEncoder ? paths_.encoderFolder : paths_.emptyFolder;
    // Set in the driver's own environment before the start, since a new process inherits a copy by
    // default; a later change would not reach it.
    SetEnvironmentVariableW(L"PATH", (path + L";C:\\windows\\system32;C:\\windows").c_str());
    SetEnvironmentVariableW(L"ZELVANE_FAKE_RECORD", paths_.record.c_str());
    // Removes what an earlier run recorded, as receivedCommandLine() takes any content for this
    // run's.
    DeleteFileW(paths_.record.c_str());
    if (!check::startProcess(paths_.program.c_str(), L"\"" + paths_.program + L"\"", paths_.emptyFolder.c_str(),
                             process_)) {
        check::that(false, "zelvane.exe starts");
        return;
    }
    // The process handle stays open for exitCode() and the destructor.
    CloseHandle(process_.hThread);
    waitFor([this] { return (main = find(L"MAIN")) != nullptr; }, 120);
    if (!main) {
        check::that(false, "MAIN is shown");
        return;
    }
    activate(main);
    // Keys reach the program only once the X server has given its window
    // the focus, which can come after it is the foreground window (and
    // then resets the keyboard state, Alt included): type into FileName
    // until a character arrives, then empty it again.
    if (HWND edit = FindWindowExW(main, nullptr, L"Edit", nullptr))
        waitForKeys(edit);
}

void Zelvane::waitForKeys(HWND edit)
{
    waitFor([edit] {
        // Types again only while the box is still empty, so a round that finds an earlier
        // character adds no other. A box that held text from the start counts as reached.
        if (text(edit).empty())
            type(L"x");
        return waitFor([edit] { return !text(edit).empty(); }, 2);
    });
    // Replaces the whole text, however many characters arrived.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
}

// Ends a program that is still running, so that a check that returned early leaves none behind.
// The handle is null if the start failed.
Zelvane::~Zelvane()
{
    if (process_.hProcess) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hProcess);
    }
}

HWND Zelvane::find(const wchar_t *windowClass) const
{
    WindowSearch search{process_.dwProcessId, windowClass};
    EnumWindows(findInProcess, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Zelvane::waitForWindow(const wchar_t *windowClass) const
{
    HWND window = nullptr;
    waitFor([&] { return (window = find(windowClass)) != nullptr; });
    return window;
}

// SetForegroundWindow is only a request, which the system may refuse or carry out later. Success
// is therefore reported only when a later round sees the window in the foreground.
bool Zelvane::activate(HWND window)
{
    return waitFor([window] {
        if (GetForegroundWindow() == window)
            return true;
        SetForegroundWindow(window);
        return false;
    });
}

// Gives -1 if the program still runs after that many seconds; it is not ended here.
long Zelvane::exitCode(int seconds) const
{
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
}

std::string Zelvane::record() const
{
    return check::readFile(paths_.record);
}

std::string Zelvane::receivedCommandLine() const
{
    std::string got;
    waitFor([&] { return !(got = record()).empty(); });
    // Without a line break find gives npos and the whole record is returned; "ab\ncd" gives "ab".
    // After a timeout the result is empty.
    return got.substr(0, got.find('\n'));
}

// Direct children only, from the top of the Z order down. Dialog tab order follows the same order,
// which lets parity's checks compare the tab stops with this list.
std::vector<HWND> children(HWND window)
{
    std::vector<HWND> found;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        found.push_back(child);
    return found;
}

// The caption must match exactly, including case and any & that marks an access key.
HWND childWith(HWND window, const std::wstring &windowClass, const std::wstring &caption)
{
    for (HWND child : children(window)) {
        if (className(child) == windowClass && text(child) == caption)
            return child;
    }
    return nullptr;
}

MainControls controlsOf(HWND main)
{
    HWND edit = nullptr;
    for (HWND child : children(main)) {
        if (className(child) == L"Edit")
            edit = child;
    }
    const auto button = [main](const char *name) { return childWith(main, L"Button", expectedCaption("MAIN", name)); };
    return {edit, button("Command1"), button("Command2"), button("Command3")};
}

// Turns screen coordinates into the parent's client coordinates, treating the RECT as two points:
// with the client area at (100,200), a control at (110,230) is placed at (10,30).
RECT placeOf(HWND control)
{
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// Looks the function up at run time, as older Windows versions lack it; the font returned is then
// all zeros.
LOGFONTW messageFont(UINT dpi)
{
    using Function = BOOL(WINAPI *)(UINT, UINT, void *, UINT, UINT);
    const auto forDpi = reinterpret_cast<Function>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    NONCLIENTMETRICSW metrics = {};
    // The call uses cbSize to tell the structure's version, so it is set first.
    metrics.cbSize = sizeof metrics;
    if (forDpi)
        forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    return metrics.lfMessageFont;
}

// Wine's ntdll.dll exports this function; Windows' own does not.
bool underWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Measures the caption in the message font for this density and expects the label to be exactly
// that wide.
void checkLabelWidth(HWND label, const std::string &name, int dpi)
{
    LOGFONTW logFont = messageFont(static_cast<UINT>(dpi));
    HFONT font = CreateFontIndirectW(&logFont);
    HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    const std::wstring caption = text(label);
    SIZE size = {};
    GetTextExtentPoint32W(screen, caption.c_str(), static_cast<int>(caption.size()), &size);
    // The font must be out of the device context before DeleteObject, which fails on one still
    // selected.
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    const RECT place = placeOf(label);
    checkEqual(place.right - place.left, size.cx,
               name + "'s width, its text's in " + zelvane::toUtf8(logFont.lfFaceName) + " "
                   + std::to_string(logFont.lfHeight));
}

} // namespace driver
