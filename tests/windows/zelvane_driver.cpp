// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Uses zelvane.exe as a user would, through the Windows API: finds its windows,
// reads their styles, sizes, controls and focus, types and presses keys with
// SendInput, and reads what the test encoder received.
//   zelvane_driver DPI [GROUP...]
// DPI is the density the Wine prefix was set to; the groups are layout, keys,
// commandline, error, about and exit (all when none is named). Prints a line
// per check and exits with 1 if any failed.

#include "check.h"
#include "icon.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

using check::folderOf;
using check::waitFor;

namespace {

template<typename T>
std::string shown(const T &value)
{
    return std::to_string(value);
}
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
std::string shown(const RECT &r)
{
    char place[96];
    std::snprintf(place, sizeof place, "(%ld,%ld %ldx%ld)", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return place;
}
bool operator==(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

template<typename T>
bool checkEqual(const T &actual, const T &expected, const std::string &what)
{
    const bool ok = actual == expected;
    return check::that(
        ok, what + (ok ? " is " + shown(actual) : ": got " + shown(actual) + ", expected " + shown(expected)));
}

std::wstring text(HWND window)
{
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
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

int toPixels(int twips, int dpi)
{
    return (twips * dpi + 720) / 1440;
}

// ---- Input, as from the keyboard and the mouse ----

INPUT keyInput(WORD vk, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void sendKey(WORD vk, bool up)
{
    INPUT input = keyInput(vk, up);
    SendInput(1, &input, sizeof(INPUT));
}

void sendKeys(std::initializer_list<WORD> held, WORD key)
{
    std::vector<INPUT> inputs;
    const auto add = [&](WORD vk, bool up) { inputs.push_back(keyInput(vk, up)); };
    for (WORD vk : held)
        add(vk, false);
    add(key, false);
    add(key, true);
    for (auto vk = std::rbegin(held); vk != std::rend(held); ++vk)
        add(*vk, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void press(WORD key)
{
    sendKeys({}, key);
}

bool altDown()
{
    return GetAsyncKeyState(VK_MENU) < 0;
}

// Alt+key, with Alt held through the key. Wine lets go of the modifiers it
// holds whenever the X server gives one of its windows the focus or the
// pointer, because the X server's own keymap has no Alt down; a let-go
// between Alt and the key makes the key a plain one. Wine only ever lets go
// of a key, so Alt seen down before the key and still down after it was down
// for it. Returns whether it was.
bool sendAltChord(WORD key)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        sendKey(VK_MENU, false);
        if (waitFor(altDown, 5))
            break;
        sendKey(VK_MENU, true);
    }
    if (!altDown())
        return false;
    press(key);
    const bool held = altDown();
    sendKey(VK_MENU, true);
    return held;
}

// Any text, as typed characters.
void type(const std::wstring &typed)
{
    std::vector<INPUT> inputs;
    for (wchar_t unit : typed) {
        for (DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = unit;
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(input);
        }
    }
    if (!inputs.empty())
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void click(HWND control)
{
    RECT r;
    GetWindowRect(control, &r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    INPUT inputs[3] = {};
    for (INPUT &input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, inputs, sizeof(INPUT));
}

HWND focusOf(HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// Waits until a newly shown window can take the keys and the mouse: it is the
// foreground window, the focus is in it, and the button the mouse is to click
// is what lies under the button's centre. Under load Wine shows a window some
// time before it has the focus and before a click there reaches it.
bool readyForInput(HWND window, HWND button)
{
    return waitFor([&] {
        if (GetForegroundWindow() != window) {
            SetForegroundWindow(window);
            return false;
        }
        const HWND focus = focusOf(window);
        if (focus != window && !IsChild(window, focus))
            return false;
        if (!button)
            return true;
        RECT r;
        GetWindowRect(button, &r);
        return WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}) == button;
    });
}

// Clicks `button` in `window` until `done` holds. Under load Wine can take
// the foreground from a window for a moment, when the window manager's
// answers to the focus changes come late, and that cancels a click under way;
// such a click has no effect, so it is made again once the window takes input
// again.
bool clickUntil(HWND window, HWND button, const std::function<bool()> &done)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (!readyForInput(window, button))
            return false;
        click(button);
        if (waitFor(done, 15))
            return true;
        std::printf("note: a click on %s had no effect; clicked again\n", zelvane::toUtf8(text(button)).c_str());
        std::fflush(stdout);
    }
    return false;
}

// Alt+key until `done` holds. A chord that had no effect is sent again: Wine
// may have let go of Alt midway, so that the key arrived plain (a letter
// typed into `edit` is taken out first), or taken the foreground from the
// window for a moment, when the window manager's answers to the focus changes
// come late, so that the keys went nowhere (they are sent again once the
// window takes input again).
bool pressAlt(WORD key, const std::function<bool()> &done, HWND edit = nullptr)
{
    const std::wstring before = edit ? text(edit) : std::wstring();
    const HWND window = GetForegroundWindow();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (attempt > 1 && !readyForInput(window, nullptr))
            return false;
        const bool held = sendAltChord(key);
        if (waitFor(done, 15))
            return true;
        std::printf("note: Alt+%s had no effect (%s); sent again\n",
                    key == VK_F4 ? "F4" : std::string(1, static_cast<char>(key)).c_str(),
                    held ? "Alt held throughout" : "Wine let go of Alt midway");
        std::fflush(stdout);
        if (edit)
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(before.c_str()));
    }
    return false;
}

// ---- The program under test ----

struct Paths
{
    std::wstring program; // a copy of zelvane.exe in a folder with no encoder
    std::wstring encoderFolder;
    std::wstring record;
    std::wstring emptyFolder;
};
Paths paths;

struct WindowSearch
{
    DWORD process;
    const wchar_t *windowClass;
    HWND found = nullptr;
};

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

class Zelvane
{
public:
    // Starts the program, with the test encoder on PATH or with none to be
    // found, and waits for MAIN to be shown and active.
    explicit Zelvane(bool withEncoder = true)
    {
        const std::wstring path = withEncoder ? paths.encoderFolder : paths.emptyFolder;
        SetEnvironmentVariableW(L"PATH", (path + L";C:\\windows\\system32;C:\\windows").c_str());
        SetEnvironmentVariableW(L"ZELVANE_FAKE_RECORD", paths.record.c_str());
        DeleteFileW(paths.record.c_str());
        if (!check::startProcess(paths.program.c_str(), L"\"" + paths.program + L"\"", paths.emptyFolder.c_str(),
                                 process_)) {
            check::that(false, "zelvane.exe starts");
            return;
        }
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

    // Types into an empty FileName until a character arrives, then empties it
    // again: the keys reach the window once the X server has given it the
    // focus, and that focus resets the keyboard state.
    static void waitForKeys(HWND edit)
    {
        waitFor([edit] {
            if (text(edit).empty())
                type(L"x");
            return waitFor([edit] { return !text(edit).empty(); }, 2);
        });
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    }
    Zelvane(const Zelvane &) = delete;
    Zelvane &operator=(const Zelvane &) = delete;
    ~Zelvane()
    {
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(process_.hProcess, 99);
            CloseHandle(process_.hProcess);
        }
    }

    explicit operator bool() const { return main != nullptr; }

    // A visible top-level window of this class in the program's process.
    HWND find(const wchar_t *windowClass) const
    {
        WindowSearch search{process_.dwProcessId, windowClass};
        EnumWindows(findInProcess, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    HWND waitForWindow(const wchar_t *windowClass) const
    {
        HWND window = nullptr;
        waitFor([&] { return (window = find(windowClass)) != nullptr; });
        return window;
    }

    // Brings the window to the front, so that the keys go to it.
    static bool activate(HWND window)
    {
        return waitFor([window] {
            if (GetForegroundWindow() == window)
                return true;
            SetForegroundWindow(window);
            return false;
        });
    }

    // The exit code, once the process has ended, or -1.
    long exitCode(int seconds = 30) const
    {
        if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<long>(code);
    }

    HWND main = nullptr;

private:
    PROCESS_INFORMATION process_ = {};
};

// The child windows in z-order, which is the dialog manager's tab order.
std::vector<HWND> children(HWND window)
{
    std::vector<HWND> found;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        found.push_back(child);
    return found;
}

HWND childWith(HWND window, const std::wstring &windowClass, const std::wstring &caption)
{
    for (HWND child : children(window)) {
        if (className(child) == windowClass && text(child) == caption)
            return child;
    }
    return nullptr;
}

// MAIN's controls that take input, found as a user sees them.
struct MainControls
{
    HWND edit, ok, exit, about;
    bool found() const { return edit && ok && exit && about; }
};

MainControls controlsOf(HWND main)
{
    HWND edit = nullptr;
    for (HWND child : children(main)) {
        if (className(child) == L"Edit")
            edit = child;
    }
    return {edit, childWith(main, L"Button", L"&OK"), childWith(main, L"Button", L"E&xit"),
            childWith(main, L"Button", L"&About")};
}

// Tabs to a control from wherever the focus is, as a user would.
bool tabTo(HWND window, HWND control)
{
    for (int presses = 0; presses < 8; ++presses) {
        if (focusOf(window) == control)
            return true;
        const HWND before = focusOf(window);
        press(VK_TAB);
        waitFor([&] { return focusOf(window) != before; }, 20);
    }
    return focusOf(window) == control;
}

// A control's rectangle in its window's client area.
RECT placeOf(HWND control)
{
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT *>(&r), 2);
    return r;
}

std::string readRecord()
{
    return check::readFile(paths.record);
}

// The command line the test encoder received, or nothing in time.
std::string receivedCommandLine()
{
    std::string record;
    waitFor([&] { return !(record = readRecord()).empty(); });
    return record.substr(0, record.find('\n'));
}

// The message font at a density, as the program should use it.
LOGFONTW messageFont(UINT dpi)
{
    using Function = BOOL(WINAPI *)(UINT, UINT, void *, UINT, UINT);
    const auto forDpi = reinterpret_cast<Function>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (forDpi)
        forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    return metrics.lfMessageFont;
}

// ---- The checks ----

int dpi = 96;

struct ControlCase
{
    const char *name;
    const wchar_t *windowClass;
    const wchar_t *caption;
    // In twips, from the window's client area (a control in a frame included).
    int left, top, width, height;
    LONG buttonStyle; // BS_ type for buttons, else -1
};

// The main window's controls in z-order, which the dialog manager's Tab
// follows: the frame, which takes no focus, just before the text box it holds
// (its caption names the box for screen readers), then the tab order.
const ControlCase mainControls[] = {
    {"Frame1", L"Button", L"Filename:", 120, 0, 3855, 615, BS_GROUPBOX},
    {"FileName", L"Edit", L"", 240, 240, 3615, 285, -1},
    {"Command1", L"Button", L"&OK", 1200, 720, 855, 375, BS_DEFPUSHBUTTON},
    {"Command2", L"Button", L"E&xit", 2160, 720, 855, 375, BS_PUSHBUTTON},
    {"Command3", L"Button", L"&About", 3120, 720, 855, 375, BS_PUSHBUTTON},
};

RECT pixels(int left, int top, int width, int height)
{
    return {toPixels(left, dpi), toPixels(top, dpi), toPixels(left, dpi) + toPixels(width, dpi),
            toPixels(top, dpi) + toPixels(height, dpi)};
}

bool underWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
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

// A label sized to fit its text in the message font at the window's density.
void checkLabelWidth(HWND label, const std::string &name)
{
    LOGFONTW logFont = messageFont(static_cast<UINT>(dpi));
    HFONT font = CreateFontIndirectW(&logFont);
    HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    const std::wstring caption = text(label);
    SIZE size = {};
    GetTextExtentPoint32W(screen, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    const RECT place = placeOf(label);
    checkEqual(place.right - place.left, size.cx,
               name + "'s width, its text's in " + zelvane::toUtf8(logFont.lfFaceName) + " "
                   + std::to_string(logFont.lfHeight));
}

// The picture as drawn on the screen: the icon, nearest neighbour at its
// size, every pixel black or the background, none in between.
void checkPicture(HWND picture, const std::string &name)
{
    // Read from the screen, as the user sees it: another process's window
    // drawing is not to be had from its own DC. Read again until drawn, each
    // time where the picture is then: the window manager may still be moving
    // the window into its place.
    RECT r;
    GetWindowRect(picture, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    int wrong = 0, between = 0;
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
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const DWORD background = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
        const zelvane::IconBitmap &icon = zelvane::programIcon();
        constexpr int size = zelvane::IconBitmap::size;
        wrong = between = 0;
        const auto *pixels = static_cast<const DWORD *>(bits);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const DWORD pixel = pixels[y * width + x] & 0xFFFFFF;
                if (pixel != 0 && pixel != background)
                    ++between;
                else if ((pixel == 0) != icon.black(y * size / height, x * size / width))
                    ++wrong;
            }
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return wrong == 0 && between == 0;
    };
    waitFor(compare, 20);
    check::that(wrong == 0 && between == 0,
                name + " draws the icon hard-edged at " + std::to_string(width) + "x" + std::to_string(height) + " ("
                    + std::to_string(wrong) + " pixels wrong, " + std::to_string(between)
                    + " neither black nor the background)");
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

void layoutMain()
{
    Zelvane zelvane;
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_EXSTYLE));
    checkEqual(text(main), std::wstring(L"Zelvane"), "MAIN's title");
    check::that((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX),
                "MAIN has a caption, a system menu and a minimise box");
    check::that(!(style & WS_MAXIMIZEBOX) && !(style & WS_THICKFRAME) && !(style & WS_POPUP),
                "MAIN has no maximise box and no sizing border");
    check::that(!GetWindow(main, GW_OWNER) && !(exStyle & WS_EX_TOOLWINDOW) && (exStyle & WS_EX_APPWINDOW),
                "MAIN is unowned and in the task bar");
    check::that(!(exStyle & WS_EX_TOPMOST), "MAIN is not topmost");
    checkIcons(main, "MAIN");
    HICON large = nullptr;
    check::that(ExtractIconExW(paths.program.c_str(), 0, &large, nullptr, 1) == 1 && large,
                "zelvane.exe carries the program icon");
    if (large)
        DestroyIcon(large);
    checkDpiAwareness(main);
    RECT client;
    GetClientRect(main, &client);
    checkEqual(client, RECT{0, 0, toPixels(4095, dpi), toPixels(1185, dpi)},
               "MAIN's client area at " + std::to_string(dpi) + " dpi");

    const std::vector<HWND> controls = children(main);
    checkEqual(controls.size(), std::size(mainControls), "the number of MAIN's controls");
    for (std::size_t i = 0; i < std::min(controls.size(), std::size(mainControls)); ++i) {
        const ControlCase &c = mainControls[i];
        HWND control = controls[i];
        const std::string name = c.name;
        checkEqual(className(control), std::wstring(c.windowClass), name + "'s class");
        checkEqual(text(control), std::wstring(c.caption), name + "'s caption");
        checkEqual(placeOf(control), pixels(c.left, c.top, c.width, c.height), name + "'s place");
        const auto controlStyle = GetWindowLongPtrW(control, GWL_STYLE);
        if (c.buttonStyle >= 0)
            checkEqual(static_cast<LONG>(controlStyle & BS_TYPEMASK), c.buttonStyle, name + "'s button type");
        checkEqual((controlStyle & WS_TABSTOP) != 0, c.buttonStyle != BS_GROUPBOX,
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
void minimiseAndRestore()
{
    Zelvane zelvane;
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
    const RECT restored{0, 0, toPixels(4095, dpi), toPixels(1185, dpi)};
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
void dpiChange()
{
    Zelvane zelvane;
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    const MainControls controls = controlsOf(main);
    RECT client;

    // Under Wine the title bar stays at the system's DPI and the X window
    // manager places the frame, so of the new outer size only that it holds
    // the new client area is checked; the controls are laid out anew.
    const int newDpi = dpi * 2;
    RECT suggested;
    GetWindowRect(main, &suggested);
    SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi), reinterpret_cast<LPARAM>(&suggested));
    const std::string at = " at " + std::to_string(newDpi) + " dpi";
    waitFor([&] {
        return !IsIconic(main) && GetClientRect(main, &client) && client.right >= toPixels(4095, newDpi)
            && client.bottom >= toPixels(1185, newDpi);
    });
    check::that(client.right >= toPixels(4095, newDpi) && client.bottom >= toPixels(1185, newDpi),
                "MAIN grows to hold its client area" + at + ": " + shown(client));
    const RECT editPlace = {toPixels(240, newDpi), toPixels(240, newDpi),
                            toPixels(240, newDpi) + toPixels(3615, newDpi),
                            toPixels(240, newDpi) + toPixels(285, newDpi)};
    const RECT aboutPlace = {toPixels(3120, newDpi), toPixels(720, newDpi),
                             toPixels(3120, newDpi) + toPixels(855, newDpi),
                             toPixels(720, newDpi) + toPixels(375, newDpi)};
    // A place is read in two calls, the control's screen rectangle and its
    // parent's client origin: while the window manager still moves the grown
    // window, the two can come from different places of it.
    waitFor([&] { return placeOf(controls.edit) == editPlace && placeOf(controls.about) == aboutPlace; }, 20);
    checkEqual(placeOf(controls.edit), editPlace, "FileName's place" + at);
    checkEqual(placeOf(controls.about), aboutPlace, "About's place" + at);
}

void layoutAbout()
{
    Zelvane zelvane;
    if (!zelvane)
        return;
    const auto aboutOpen = [&] { return zelvane.find(L"FrmAbout") != nullptr; };
    pressAlt('A', aboutOpen, controlsOf(zelvane.main).edit);
    HWND about = zelvane.waitForWindow(L"FrmAbout");
    if (!check::that(about != nullptr, "About opens"))
        return;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(about, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(about, GWL_EXSTYLE));
    checkEqual(text(about), std::wstring(L"About Zelvane "), "FrmAbout's title, with its trailing blank");
    check::that((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && (exStyle & WS_EX_DLGMODALFRAME),
                "FrmAbout has a dialog frame, a caption and a system menu");
    check::that(!(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)),
                "FrmAbout has no minimise or maximise box");
    checkEqual(GetWindow(about, GW_OWNER), zelvane.main, "FrmAbout's owner (MAIN: not in the task bar)");
    check::that(!(exStyle & WS_EX_APPWINDOW), "FrmAbout asks for no task-bar button");
    RECT client;
    GetClientRect(about, &client);
    checkEqual(client, RECT{0, 0, toPixels(4110, dpi), toPixels(945, dpi)},
               "FrmAbout's client area at " + std::to_string(dpi) + " dpi");

    struct
    {
        const char *name;
        const wchar_t *windowClass;
        const wchar_t *caption;
        int left, top, width, height; // a label's size fits its text: only its corner is fixed
    } const cases[] = {
        {"Picture1", L"Static", L"", 120, 120, 480, 480},
        {"Label1", L"Static", L"Zelvane - Version 1.2", 720, 120, 0, 0},
        {"Label3", L"Static", L"Author: The Zelvane team", 720, 360, 0, 0},
        {"Label4", L"Static", L"\u00A9 2026 The Zelvane developers", 720, 600, 0, 0},
        {"CommandOk", L"Button", L"&OK", 3240, 120, 735, 375},
    };
    for (const auto &c : cases) {
        const std::string name = c.name;
        HWND control = childWith(about, c.windowClass, c.caption);
        if (!check::that(control != nullptr,
                         name + " is there: " + zelvane::toUtf8(c.windowClass) + " " + shown(std::wstring(c.caption))))
            continue;
        const RECT place = placeOf(control);
        if (c.width) {
            checkEqual(place, pixels(c.left, c.top, c.width, c.height), name + "'s place");
            if (std::string_view(c.name) == "Picture1")
                checkPicture(control, name);
        } else {
            checkEqual(place.left, LONG(toPixels(c.left, dpi)), name + "'s left edge");
            checkEqual(place.top, LONG(toPixels(c.top, dpi)), name + "'s top");
            check::that(place.right <= toPixels(4110, dpi), name + " fits in the window");
            checkLabelWidth(control, name);
            checkFont(control, name);
        }
    }
    if (HWND ok = childWith(about, L"Button", L"&OK")) {
        checkEqual(static_cast<LONG>(GetWindowLongPtrW(ok, GWL_STYLE) & BS_TYPEMASK), LONG(BS_DEFPUSHBUTTON),
                   "CommandOk is the default button");
        // The focus moves in once the window is active, shortly after it appears.
        waitFor([&] { return focusOf(about) == ok; }, 20);
        checkEqual(focusOf(about), ok, "the focus in FrmAbout (CommandOk)");
    }
}

void keys()
{
    Zelvane zelvane;
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    const MainControls controls = controlsOf(main);
    if (!check::that(controls.found(), "MAIN has its text box and three buttons"))
        return;
    // Tab goes FileName, OK, Exit, About and round again; Shift+Tab back.
    const struct
    {
        bool back;
        HWND MainControls::*to;
        const char *name;
    } steps[] = {{false, &MainControls::ok, "Command1"},    {false, &MainControls::exit, "Command2"},
                 {false, &MainControls::about, "Command3"}, {false, &MainControls::edit, "FileName"},
                 {true, &MainControls::about, "Command3"},  {true, &MainControls::exit, "Command2"}};
    for (const auto &step : steps) {
        if (step.back)
            sendKeys({VK_SHIFT}, VK_TAB);
        else
            press(VK_TAB);
        check::that(waitFor([&] { return focusOf(main) == controls.*step.to; }, 20),
                    std::string(step.back ? "Shift+Tab" : "Tab") + " moves the focus to " + step.name);
    }
    // On a focused push button, that button is the one Enter presses (the
    // style follows the focus, as the dialog manager gets to it).
    check::that(
        waitFor([&] { return (GetWindowLongPtrW(controls.exit, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }, 20),
        "a focused Exit shows itself as the button Enter presses");

    // Escape does nothing: the next key still reaches the text box.
    tabTo(main, controls.edit);
    press(VK_ESCAPE);
    type(L"x");
    check::that(waitFor([&] { return text(controls.edit) == L"x"; }, 20) && IsWindow(main) && IsWindowEnabled(main),
                "Escape leaves MAIN as it was");

    // Past an edit control's default limit of 32,767 characters.
    SendMessageW(controls.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::wstring(32767, L'a').c_str()));
    SendMessageW(controls.edit, EM_SETSEL, 32767, 32767);
    type(L"b");
    check::that(waitFor([&] { return text(controls.edit).size() == 32768; }, 20),
                "FileName takes a 32,768th typed character");
}

// How each key or button starts the encoder: the line it received.
void commandLine()
{
    enum class Press { EnterInBox, EnterOnOk, AltO, ClickOk };
    const struct
    {
        const char *name;
        std::wstring typed;
        Press how;
    } cases[] = {
        {"Enter in the empty box", L"", Press::EnterInBox},
        {"Enter on a plain name", L"notes.txt", Press::EnterInBox},
        {"Alt+O, blanks before, inside and after", L"  my  file .txt ", Press::AltO},
        {"Enter on a focused OK, quotes", L"\"my file.txt\" 'x' \\\"y\\\"", Press::EnterOnOk},
        {"a click on OK, non-ASCII", L"\u00DCbung \u65E5\u672C \U0001F600.txt", Press::ClickOk},
        {"Enter, cmd.exe's metacharacters", L"a&b|c>d^e %PATH% (x)", Press::EnterInBox},
    };
    const auto encoderStarted = [] { return !readRecord().empty(); };
    for (const auto &c : cases) {
        Zelvane zelvane;
        if (!zelvane)
            continue;
        const MainControls controls = controlsOf(zelvane.main);
        type(c.typed);
        if (!check::that(waitFor([&] { return text(controls.edit) == c.typed; }, 20), std::string(c.name) + ": typed"))
            continue;
        switch (c.how) {
        case Press::EnterInBox:
            press(VK_RETURN);
            break;
        case Press::EnterOnOk:
            tabTo(zelvane.main, controls.ok);
            press(VK_RETURN);
            break;
        case Press::AltO:
            pressAlt('O', encoderStarted, controls.edit);
            break;
        case Press::ClickOk:
            clickUntil(zelvane.main, controls.ok, encoderStarted);
            break;
        }
        checkEqual(receivedCommandLine(), "TAVIK.EXE " + zelvane::toUtf8(c.typed),
                   std::string(c.name) + ": the command line");
        check::that(text(controls.edit) == c.typed && IsWindowEnabled(zelvane.main) && !zelvane.find(L"#32770"),
                    std::string(c.name) + ": nothing shown, the text kept");
    }
}

// Puts `text` on the clipboard; false if the clipboard would not take it.
bool setClipboard(const std::wstring &text)
{
    if (!waitFor([] { return OpenClipboard(nullptr) != FALSE; }, 10))
        return false;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool set = false;
    if (memory) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        if (!set)
            GlobalFree(memory);
    }
    CloseClipboard();
    return set;
}

// FileName holds one line: text pasted, typed or set in it ends at its first
// line break, and Enter starts the encoder on that line.
void oneLine()
{
    enum class How { Paste, Type, SetText };
    const struct
    {
        const char *name;
        std::wstring inserted;
        How how;
        std::wstring kept;
    } cases[] = {
        {"paste, LF at the end", L"cpu.txt\n", How::Paste, L"cpu.txt"},
        {"paste, LF inside", L"line1\nline2\ttab", How::Paste, L"line1"},
        {"paste, CR", L"a\rb", How::Paste, L"a"},
        {"paste, CRLF", L"a.txt\r\nb.txt\r\n", How::Paste, L"a.txt"},
        {"paste, NEL", L"a\u0085b", How::Paste, L"a"},
        {"paste, line separator", L"a\u2028b", How::Paste, L"a"},
        {"paste, paragraph separator", L"a\u2029b", How::Paste, L"a"},
        {"paste, a tab kept", L"a\tb", How::Paste, L"a\tb"},
        {"typed, a line separator", L"a\u2028b", How::Type, L"ab"},
        {"set, LF", L"a\nb", How::SetText, L"a"},
    };
    Zelvane zelvane;
    if (!zelvane)
        return;
    const MainControls controls = controlsOf(zelvane.main);
    for (const auto &c : cases) {
        const std::string name = std::string("one line, ") + c.name;
        SendMessageW(controls.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        switch (c.how) {
        case How::Paste:
            // As the context menu's Paste does.
            if (!check::that(setClipboard(c.inserted), name + ": on the clipboard"))
                continue;
            SendMessageW(controls.edit, WM_PASTE, 0, 0);
            break;
        case How::Type:
            type(c.inserted);
            break;
        case How::SetText:
            SendMessageW(controls.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.inserted.c_str()));
            break;
        }
        // Typed keys arrive in their own time: wait for as many characters.
        if (c.how == How::Type)
            waitFor([&] { return text(controls.edit).size() >= c.kept.size(); }, 20);
        checkEqual(text(controls.edit), c.kept, name);
    }
    // Undo takes a cut insertion back whole, as it does any paste: the box
    // holds what it held before, the selection's text too.
    const struct
    {
        const char *name;
        std::wstring before;
        DWORD from, to; // the selection
        How how;
        std::wstring inserted;
        std::wstring kept;
    } undone[] = {
        {"paste, no break", L"x", 1, 1, How::Paste, L"y", L"xy"},
        {"paste, CR inside", L"x", 1, 1, How::Paste, L"y.txt\rz", L"xy.txt"},
        {"paste over a selection, paragraph separator", L"name.txt", 0, 4, How::Paste, L"new\u2029x", L"new.txt"},
        {"typed, a line separator over a selection", L"abc", 1, 2, How::Type, L"\u2028", L"ac"},
    };
    for (const auto &c : undone) {
        const std::string name = std::string("one line, undo, ") + c.name;
        SendMessageW(controls.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.before.c_str()));
        SendMessageW(controls.edit, EM_SETSEL, c.from, c.to);
        if (c.how == How::Paste) {
            if (!check::that(setClipboard(c.inserted), name + ": on the clipboard"))
                continue;
            SendMessageW(controls.edit, WM_PASTE, 0, 0);
        } else {
            type(c.inserted);
            waitFor([&] { return text(controls.edit) == c.kept; }, 20);
        }
        checkEqual(text(controls.edit), c.kept, name + ": inserted");
        check::that(SendMessageW(controls.edit, EM_CANUNDO, 0, 0) != 0, name + ": can be undone");
        SendMessageW(controls.edit, EM_UNDO, 0, 0);
        checkEqual(text(controls.edit), c.before, name + ": undone");
    }

    SendMessageW(controls.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    if (setClipboard(L"cpu.txt\n")) {
        SendMessageW(controls.edit, WM_PASTE, 0, 0);
        press(VK_RETURN);
        checkEqual(receivedCommandLine(), std::string("TAVIK.EXE cpu.txt"), "one line: Enter starts the encoder on it");
    }
}

void errorBox()
{
    Zelvane zelvane(false);
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    HWND edit = controlsOf(main).edit;
    for (int round = 1; round <= 2; ++round) {
        const std::string when = round == 1 ? "" : " (again)";
        type(round == 1 ? L"missing.txt" : L"");
        waitFor([&] { return text(edit) == L"missing.txt"; }, 20);
        press(VK_RETURN);
        HWND box = zelvane.waitForWindow(L"#32770");
        if (!check::that(box != nullptr, "the ERROR box opens" + when))
            return;
        checkEqual(text(box), std::wstring(L"ERROR"), "the box's title");
        // The system's own text for "file not found", whichever wording it has.
        wchar_t *message = nullptr;
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                       reinterpret_cast<wchar_t *>(&message), 0, nullptr);
        std::wstring description = message ? message : L"";
        LocalFree(message);
        while (!description.empty()
               && (description.back() == L'\n' || description.back() == L'\r' || description.back() == L' '))
            description.pop_back();
        std::vector<HWND> buttons, texts, icons;
        for (HWND child : children(box)) {
            const auto childStyle = GetWindowLongPtrW(child, GWL_STYLE);
            if (!IsWindowVisible(child))
                continue;
            if (className(child) == L"Button")
                buttons.push_back(child);
            else if (className(child) == L"Static" && (childStyle & SS_TYPEMASK) == SS_ICON)
                icons.push_back(child);
            else if (className(child) == L"Static" && !text(child).empty())
                texts.push_back(child);
        }
        checkEqual(texts.size() == 1 ? text(texts[0]) : std::wstring(L"(none or several)"),
                   L"Error: 2 Description: " + description, "the box's text");
        checkEqual(buttons.size(), std::size_t(1), "the box's number of buttons");
        if (!buttons.empty())
            checkEqual(text(buttons[0]), std::wstring(L"OK"), "the box's button");
        check::that(icons.empty() || !SendMessageW(icons[0], STM_GETICON, 0, 0), "the box shows no icon");
        check::that(GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST, "the box is topmost (system-modal)");
        check::that(!IsWindowEnabled(main), "MAIN takes no input while the box is open");
        check::that(readyForInput(box, buttons.empty() ? nullptr : buttons[0]), "the box takes input" + when);
        if (round == 1) {
            press(VK_RETURN);
        } else if (!buttons.empty()) {
            clickUntil(box, buttons[0], [&] { return !IsWindow(box); });
        }
        check::that(waitFor([&] { return !IsWindow(box); }, 20), "the box closes on its OK" + when);
        check::that(waitFor([&] { return IsWindowEnabled(main) && GetForegroundWindow() == main; }, 20),
                    "MAIN is active again" + when);
        checkEqual(text(edit), std::wstring(L"missing.txt"), "the text after the box" + when);
        check::that(waitFor([&] { return focusOf(main) == edit; }, 20), "the focus back in FileName" + when);
    }
}

void about()
{
    Zelvane zelvane;
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    // Else a place that ignores where the work area starts looks centred.
    check::that(work.left != monitor.rcMonitor.left && work.top != monitor.rcMonitor.top,
                "the work area does not start at the screen's corner: " + shown(work));

    const MainControls controls = controlsOf(main);
    enum class Open { AltA, ClickAbout, EnterOnAbout };
    enum class Close { ClickOk, Enter, AltO, Escape, CloseBox, AltF4 };
    const struct
    {
        const char *name;
        Open open;
        Close how;
    } ways[] = {{"Alt+A, a click on OK", Open::AltA, Close::ClickOk},
                {"a click on About, Enter", Open::ClickAbout, Close::Enter},
                {"Enter on a focused About, Alt+O", Open::EnterOnAbout, Close::AltO},
                {"Alt+A, Escape", Open::AltA, Close::Escape},
                {"Alt+A, the close box", Open::AltA, Close::CloseBox},
                {"Alt+A, Alt+F4", Open::AltA, Close::AltF4}};
    const auto aboutOpen = [&] { return zelvane.find(L"FrmAbout") != nullptr; };
    RECT first = {};
    std::set<HWND> seen;
    for (const auto &way : ways) {
        const std::string name = std::string(" (") + way.name + ")";
        switch (way.open) {
        case Open::AltA:
            // MAIN is the foreground window again before the X server gives
            // it the focus back: wait for typed keys to reach FileName.
            if (controls.edit && focusOf(main) == controls.edit)
                Zelvane::waitForKeys(controls.edit);
            pressAlt('A', aboutOpen, controls.edit);
            break;
        case Open::ClickAbout:
            clickUntil(main, controls.about, aboutOpen);
            break;
        case Open::EnterOnAbout:
            check::that(tabTo(main, controls.about), "Tab reaches About" + name);
            press(VK_RETURN);
            break;
        }
        HWND about = zelvane.waitForWindow(L"FrmAbout");
        if (!check::that(about != nullptr, "About opens" + name))
            return;
        // The window manager places the window shortly after it appears.
        RECT outer;
        const auto centred = [&] {
            GetWindowRect(about, &outer);
            return std::abs((outer.left + outer.right) - (work.left + work.right)) <= 1
                && std::abs((outer.top + outer.bottom) - (work.top + work.bottom)) <= 1;
        };
        waitFor(centred, 20);
        if (seen.empty())
            first = outer;
        const int dx = (outer.left + outer.right) - (work.left + work.right);
        const int dy = (outer.top + outer.bottom) - (work.top + work.bottom);
        check::that(std::abs(dx) <= 1 && std::abs(dy) <= 1, "FrmAbout is centred on the work area" + name);
        checkEqual(outer, first, "FrmAbout's place, the same each time" + name);
        seen.insert(about);
        check::that(!IsWindowEnabled(main), "MAIN takes no input while About is open" + name);
        HWND ok = childWith(about, L"Button", L"&OK");
        check::that(readyForInput(about, ok), "FrmAbout takes input" + name);
        switch (way.how) {
        case Close::ClickOk:
            clickUntil(about, ok, [&] { return !IsWindow(about); });
            break;
        case Close::Enter:
            press(VK_RETURN);
            break;
        case Close::AltO:
            pressAlt('O', [&] { return !IsWindow(about); });
            break;
        case Close::Escape:
            press(VK_ESCAPE);
            break;
        case Close::CloseBox: // what the close box and the system menu's Close send
            PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Close::AltF4:
            pressAlt(VK_F4, [&] { return !IsWindow(about); });
            break;
        }
        check::that(waitFor([&] { return !IsWindow(about); }, 20), "FrmAbout is destroyed" + name);
        check::that(waitFor([&] { return IsWindowEnabled(main) && GetForegroundWindow() == main; }, 20),
                    "MAIN is active again" + name);
        check::that(IsWindow(main), "MAIN is still open" + name);
    }
}

void exits()
{
    enum class End { ClickExit, AltX, EnterOnExit, CloseBox, SystemMenuClose, AltF4 };
    const struct
    {
        const char *name;
        End how;
    } ways[] = {{"a click on Exit", End::ClickExit},
                {"Alt+X", End::AltX},
                {"Enter on a focused Exit", End::EnterOnExit},
                {"the close box", End::CloseBox},
                {"WM_CLOSE", End::SystemMenuClose},
                {"Alt+F4", End::AltF4}};
    for (const auto &way : ways) {
        Zelvane zelvane;
        if (!zelvane)
            continue;
        const MainControls controls = controlsOf(zelvane.main);
        const auto ended = [&] { return zelvane.exitCode(0) != -1; };
        type(L"text that is lost");
        waitFor([&] { return text(controls.edit) == L"text that is lost"; }, 20);
        switch (way.how) {
        case End::ClickExit:
            clickUntil(zelvane.main, controls.exit, ended);
            break;
        case End::AltX:
            pressAlt('X', ended, controls.edit);
            break;
        case End::EnterOnExit:
            tabTo(zelvane.main, controls.exit);
            press(VK_RETURN);
            break;
        case End::CloseBox:
            PostMessageW(zelvane.main, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case End::SystemMenuClose:
            PostMessageW(zelvane.main, WM_CLOSE, 0, 0);
            break;
        case End::AltF4:
            pressAlt(VK_F4, ended, controls.edit);
            break;
        }
        checkEqual(zelvane.exitCode(), 0L, std::string("the exit code after ") + way.name);
    }
}

void setDpiAware()
{
    // Reads the windows' true pixels, not ones scaled for an unaware reader.
    using Function = BOOL(WINAPI *)(HANDLE);
    const auto set = reinterpret_cast<Function>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (set)
        set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))); // per monitor, version 2
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    setDpiAware();
    if (argc < 2) {
        std::fputs("usage: zelvane_driver DPI [layout|keys|commandline|error|about|exit...]\n", stderr);
        return 2;
    }
    dpi = _wtoi(argv[1]);
    std::set<std::wstring> groups(argv + 2, argv + argc);
    const auto wanted = [&](const wchar_t *group) { return groups.empty() || groups.count(group); };

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring bin = folderOf(self);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The program runs from a folder of its own with no encoder beside it:
    // the system's search looks in the program's folder first.
    const std::wstring work = std::wstring(temp) + L"zelvane-driver-" + std::to_wstring(GetCurrentProcessId());
    paths.emptyFolder = work + L"\\empty";
    CreateDirectoryW(work.c_str(), nullptr);
    CreateDirectoryW(paths.emptyFolder.c_str(), nullptr);
    paths.program = work + L"\\zelvane.exe";
    if (!CopyFileW((bin + L"\\zelvane.exe").c_str(), paths.program.c_str(), FALSE)) {
        std::fputs("cannot copy zelvane.exe\n", stderr);
        return 2;
    }
    paths.encoderFolder = folderOf(bin) + L"\\encoder-bin";
    paths.record = work + L"\\record.txt";

    const struct
    {
        const wchar_t *group;
        void (*run)();
    } table[] = {
        {L"layout", layoutMain},   {L"layout", minimiseAndRestore},
        {L"layout", dpiChange},    {L"layout", layoutAbout},
        {L"keys", keys},           {L"commandline", commandLine},
        {L"commandline", oneLine}, {L"error", errorBox},
        {L"about", about},         {L"exit", exits},
    };
    for (const auto &entry : table) {
        if (wanted(entry.group))
            entry.run();
    }

    DeleteFileW(paths.record.c_str());
    DeleteFileW(paths.program.c_str());
    RemoveDirectoryW(paths.emptyFolder.c_str());
    RemoveDirectoryW(work.c_str());
    return check::summary();
}
