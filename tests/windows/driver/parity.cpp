// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The Win32 form of each window against its description: the window's class,
// title, frame, owner and size, and every described control there, by its id,
// with its kind, caption, place and place in the tab order, and nothing more.

#include "driver.h"

#include "about_window_description.h"
#include "form_win32.h"
#include "main_window_description.h"

#include <algorithm>

namespace driver {

namespace {

using namespace zelvane::description;

void checkWindow(HWND window, HWND owner, const Window &described, int dpi)
{
    const std::string name(described.className);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    checkEqual(className(window), zelvane::toWide(described.className), name + "'s window class");
    checkEqual(text(window), zelvane::toWide(described.title), name + "'s title");
    checkEqual((style & WS_MINIMIZEBOX) != 0, described.border == Border::FixedSingle, name + " has a minimise box");
    checkEqual((exStyle & WS_EX_DLGMODALFRAME) != 0, described.border == Border::FixedDialog,
               name + " has a dialog frame");
    check::that((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) && !(style & WS_MAXIMIZEBOX)
                    && !(style & WS_THICKFRAME),
                name + " has a caption and a system menu, no maximise box or sizing border");
    checkEqual(GetWindow(window, GW_OWNER), described.inTaskBar ? HWND(nullptr) : owner, name + "'s owner");
    checkEqual((exStyle & WS_EX_APPWINDOW) != 0, described.inTaskBar, name + " asks for a task-bar button");
    RECT client;
    GetClientRect(window, &client);
    checkEqual(client, RECT{0, 0, toPixels(described.clientWidth, dpi), toPixels(described.clientHeight, dpi)},
               name + "'s client area");
}

// What a control of this kind is in the Win32 API: its class and style type.
struct Native
{
    const wchar_t *windowClass;
    LONG type;
    LONG mask;
};

Native nativeOf(const Control &c)
{
    switch (c.kind) {
    case Kind::GroupBox:
        return {L"Button", BS_GROUPBOX, BS_TYPEMASK};
    case Kind::TextBox:
        return {L"Edit", 0, 0};
    case Kind::PushButton:
        return {L"Button", c.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, BS_TYPEMASK};
    case Kind::Label:
        return {L"Static", SS_LEFT, SS_TYPEMASK};
    case Kind::Icon:
        return {L"Static", SS_OWNERDRAW, SS_TYPEMASK};
    }
    return {L"", 0, 0};
}

// Every described control, by the id the form gives it; nothing more; the
// tab stops in tab order, the focus on the first of them. Run while the focus
// is where the window puts it on opening, so that the default button is the
// described one.
void checkControls(HWND window, const Window &described, int dpi)
{
    const std::string windowName(described.className);
    std::vector<HWND> found(described.controls.size(), nullptr);
    for (std::size_t i = 0; i < described.controls.size(); ++i) {
        const Control &c = described.controls[i];
        const std::string name = windowName + "'s " + std::string(c.name);
        HWND control = GetDlgItem(window, zelvane::win32::firstControlId + static_cast<int>(i));
        if (!check::that(control != nullptr, name + " is there"))
            continue;
        found[i] = control;
        const Native native = nativeOf(c);
        checkEqual(className(control), std::wstring(native.windowClass), name + "'s class");
        checkEqual(static_cast<LONG>(GetWindowLongPtrW(control, GWL_STYLE) & native.mask), native.type,
                   name + "'s style type");
        checkEqual(text(control), zelvane::toWide(c.caption), name + "'s caption");
        int left = c.left, top = c.top;
        if (c.parent != noParent) {
            left += described.controls[c.parent].left;
            top += described.controls[c.parent].top;
        }
        const RECT place = placeOf(control);
        if (c.kind == Kind::Label) { // sized to fit its text: only the corner is described
            checkEqual(POINT{place.left, place.top}, POINT{toPixels(left, dpi), toPixels(top, dpi)},
                       name + "'s corner");
            checkLabelWidth(control, name, dpi);
        } else {
            checkEqual(place, pixels(left, top, c.width, c.height, dpi), name + "'s place");
        }
    }
    checkEqual(children(window).size(), described.controls.size(), windowName + "'s number of controls");

    const std::vector<std::size_t> order = tabOrder(described);
    std::vector<HWND> expected, stops;
    for (const std::size_t i : order)
        expected.push_back(found[i]);
    for (HWND child : children(window)) {
        if (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP)
            stops.push_back(child);
    }
    check::that(stops == expected, windowName + "'s tab stops in the described tab order");
    if (!expected.empty()) {
        waitFor([&] { return focusOf(window) == expected.front(); }, 20);
        checkEqual(focusOf(window), expected.front(), windowName + "'s focus on opening");
    }
}

} // namespace

void parity(const Run &run)
{
    Zelvane zelvane(run);
    if (!zelvane)
        return;
    checkWindow(zelvane.main, nullptr, main_window::window, run.dpi);
    checkControls(zelvane.main, main_window::window, run.dpi);

    const auto aboutOpen = [&] { return zelvane.find(L"FrmAbout") != nullptr; };
    pressAlt('A', aboutOpen, controlsOf(zelvane.main).edit);
    HWND about = zelvane.waitForWindow(L"FrmAbout");
    if (!check::that(about != nullptr, "About opens"))
        return;
    checkWindow(about, zelvane.main, about_window::window(), run.dpi);
    checkControls(about, about_window::window(), run.dpi);
}

} // namespace driver
