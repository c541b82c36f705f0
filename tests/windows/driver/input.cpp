// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Keys and clicks as a user's, through SendInput, and waits for the window
// to take them.

#include "driver.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace driver {

namespace {

INPUT keyInput(WORD vk, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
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
} // namespace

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
bool pressAlt(WORD key, const std::function<bool()> &done, HWND edit)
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

} // namespace driver
