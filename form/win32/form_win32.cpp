// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "form_win32.h"

#include "dpi.h"
#include "icon_win32.h"
#include "text.h"

#include <algorithm>

namespace zelvane::win32 {

namespace {

HINSTANCE instance()
{
    return GetModuleHandleW(nullptr);
}

struct Frame
{
    DWORD style;
    DWORD exStyle;
};

// A fixed single-line border has a caption, a system menu and a minimise box;
// a fixed dialog border a dialog frame, a caption and a system menu. Neither
// has a maximise box or a sizing border. An owned window has no task-bar
// button; an unowned one is given one explicitly.
Frame frameOf(const description::Window &described)
{
    Frame frame = {};
    switch (described.border) {
    case description::Border::FixedSingle:
        frame = {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0};
        break;
    case description::Border::FixedDialog:
        frame = {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME};
        break;
    }
    if (described.inTaskBar)
        frame.exStyle |= WS_EX_APPWINDOW;
    return frame;
}

RECT workArea(HWND window)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

struct ControlClass
{
    const wchar_t *windowClass;
    DWORD style;
    DWORD exStyle;
};

ControlClass controlClass(const description::Control &control)
{
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (control.kind) {
    case description::Kind::GroupBox:
        return {L"BUTTON", child | BS_GROUPBOX, 0};
    case description::Kind::TextBox:
        return {L"EDIT", child | WS_TABSTOP | WS_GROUP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case description::Kind::PushButton:
        // BS_NOTIFY: the window hears when a button takes the focus.
        return {L"BUTTON",
                child | WS_TABSTOP | WS_GROUP | BS_NOTIFY | (control.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                0};
    case description::Kind::Label:
        return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
    case description::Kind::Icon: // drawn by the window, with WM_DRAWITEM
        return {L"STATIC", child | SS_OWNERDRAW, 0};
    }
    return {L"STATIC", child, 0};
}

// Where a control sits in the window's client area, at this DPI and font
// scale: a control inside a frame is placed from the frame's corner.
RECT controlRect(const description::Window &described, const description::Control &control, UINT dpi, double scale)
{
    int left = control.left, top = control.top;
    if (control.parent != description::noParent) {
        const description::Control &parent = described.controls[control.parent];
        left += parent.left;
        top += parent.top;
    }
    const int d = static_cast<int>(dpi);
    const int x = description::toPixels(left, d, scale), y = description::toPixels(top, d, scale);
    return {x, y, x + description::toPixels(control.width, d, scale),
            y + description::toPixels(control.height, d, scale)};
}

// How much the layout grows for the font at this DPI: its line and the width
// of the average-letter sample, as the dialog manager takes a font's base units.
double fontScale(HWND window, HFONT font, UINT dpi)
{
    HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    const std::wstring sample = toWide(description::averageLetterSample);
    SIZE size = {};
    GetTextExtentPoint32W(dc, sample.c_str(), static_cast<int>(sample.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return description::fontScale({static_cast<double>(metrics.tmHeight), static_cast<double>(size.cx)},
                                  static_cast<int>(dpi));
}

SIZE textSize(HWND control, HFONT font, const std::wstring &text)
{
    HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

// Registers the window class under the description's class name, once.
bool registerClass(const std::wstring &className, WNDPROC windowProc)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(instance(), className.c_str(), &windowClass))
        return true;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = instance();
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = className.c_str();
    return RegisterClassExW(&windowClass) != 0;
}

// The controls' indices in the order they are created: tab order, as the
// dialog manager's Tab follows the z-order. A frame, which takes no focus,
// goes just before the first control inside it, as in a dialog template:
// screen readers take its caption as the name of that control.
std::vector<std::size_t> creationOrder(const description::Window &described)
{
    std::vector<std::size_t> order(described.controls.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto &controls = described.controls;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return controls[a].tabIndex < controls[b].tabIndex; });
    for (auto frame = order.begin(); frame != order.end(); ++frame) {
        if (controls[*frame].kind != description::Kind::GroupBox)
            continue;
        const auto inside = std::find_if(order.begin(), order.end(),
                                         [&](std::size_t c) { return controls[c].parent == *frame; });
        if (inside < frame)
            std::rotate(inside, frame, frame + 1);
    }
    return order;
}

} // namespace

FormWindow::FormWindow(const description::Window &described)
    : described_(described)
{
}

bool FormWindow::create(HWND owner)
{
    const std::wstring className = toWide(described_.className);
    if (!registerClass(className, &FormWindow::windowProc))
        return false;
    const Frame frame = frameOf(described_);
    style_ = frame.style;
    exStyle_ = frame.exStyle;
    // Created on the owner's monitor, so that it takes that monitor's DPI.
    const bool centred = described_.placement == description::Placement::CentredOnScreen;
    const RECT area = workArea(owner);
    const POINT position = centred ? POINT{area.left, area.top} : POINT{CW_USEDEFAULT, CW_USEDEFAULT};
    // The window's DPI is known once it exists: created at no size, then sized.
    HWND window = CreateWindowExW(exStyle_, className.c_str(), toWide(described_.title).c_str(), style_, position.x,
                                  position.y, 0, 0, owner, nullptr, instance(), this);
    if (!window || !createControls())
        return false;
    layOut(windowDpi(window));
    if (centred) {
        const SIZE size = outerSize();
        SetWindowPos(window, nullptr, area.left + (area.right - area.left - size.cx) / 2,
                     area.top + (area.bottom - area.top - size.cy) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The first control in tab order has the focus when the window is shown.
    if (const auto order = description::tabOrder(described_); !order.empty())
        SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(controls_[order.front()]), TRUE);
    return true;
}

bool FormWindow::createControls()
{
    controls_.assign(described_.controls.size(), nullptr);
    for (const std::size_t index : creationOrder(described_)) {
        const description::Control &c = described_.controls[index];
        const ControlClass kind = controlClass(c);
        const auto id = static_cast<INT_PTR>(firstControlId + index);
        HWND child = CreateWindowExW(kind.exStyle, kind.windowClass, toWide(c.caption).c_str(), kind.style, 0, 0, 0, 0,
                                     hwnd(), reinterpret_cast<HMENU>(id), instance(), nullptr);
        if (!child)
            return false;
        controls_[index] = child;
        if (c.kind == description::Kind::TextBox) // no limit: the default stops at 32,767 characters
            SendMessageW(child, EM_SETLIMITTEXT, 0, 0);
        if (c.defaultButton)
            SendMessageW(hwnd(), DM_SETDEFID, static_cast<WPARAM>(id), 0);
    }
    return true;
}

SIZE FormWindow::outerSize() const
{
    const int d = static_cast<int>(dpi_);
    const SIZE client = {description::toPixels(described_.clientWidth, d, scale_),
                         description::toPixels(described_.clientHeight, d, scale_)};
    const RECT outer = outerRect(client, style_, exStyle_, dpi_);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void FormWindow::layOut(UINT dpi)
{
    dpi_ = dpi;
    LOGFONTW logFont = messageFont(dpi);
    font_.reset(CreateFontIndirectW(&logFont));
    scale_ = fontScale(hwnd(), font_.get(), dpi);
    const SIZE outer = outerSize();
    SetWindowPos(hwnd(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const description::Control &c = described_.controls[i];
        HWND child = controls_[i];
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        RECT rect = controlRect(described_, c, dpi, scale_);
        if (c.kind == description::Kind::Label) { // one line, sized to fit its text
            const SIZE size = textSize(child, font_.get(), windowText(child));
            rect.right = rect.left + size.cx;
            rect.bottom = rect.top + size.cy;
        }
        SetWindowPos(child, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

std::optional<std::size_t> FormWindow::controlIndex(WPARAM command) const
{
    const int id = LOWORD(command) - firstControlId;
    if (id < 0 || static_cast<std::size_t>(id) >= described_.controls.size())
        return std::nullopt;
    return static_cast<std::size_t>(id);
}

bool FormWindow::drawIcon(const DRAWITEMSTRUCT &item) const
{
    const auto index = controlIndex(item.CtlID);
    if (!index || described_.controls[*index].kind != description::Kind::Icon)
        return false;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    // At its natural size for the DPI, centred where a larger font made the
    // control larger, as the Qt form draws it.
    const description::Control &c = described_.controls[*index];
    const int d = static_cast<int>(dpi_);
    const int width = description::toPixels(c.width, d), height = description::toPixels(c.height, d);
    const RECT &cell = item.rcItem;
    const int left = cell.left + (cell.right - cell.left - width) / 2,
              top = cell.top + (cell.bottom - cell.top - height) / 2;
    drawProgramIcon(item.hDC, RECT{left, top, left + width, top + height});
    return true;
}

LRESULT FormWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM && drawIcon(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam)))
        return TRUE;
    if (message == WM_DPICHANGED) {
        // Moved to a monitor of another density: the suggested place, our size.
        const auto *suggested = reinterpret_cast<const RECT *>(lParam);
        layOut(HIWORD(wParam));
        SetWindowPos(hwnd(), nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    return DefDlgProcW(hwnd(), message, wParam, lParam);
}

LRESULT CALLBACK FormWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The owner is found through a window property: the window's extra bytes
    // are the dialog manager's.
    auto *self = reinterpret_cast<FormWindow *>(GetPropW(window, L"zelvane.form"));
    if (message == WM_NCCREATE) {
        self = static_cast<FormWindow *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        SetPropW(window, L"zelvane.form", self);
        self->window_.reset(window);
    }
    if (!self)
        return DefDlgProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        RemovePropW(window, L"zelvane.form");
        // The system has destroyed it: nothing is left to release.
        self->window_.release_ownership();
        return DefDlgProcW(window, message, wParam, lParam);
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_SETFOCUS) {
        // The dialog manager makes a push button the one Enter presses when
        // Tab brings the focus to it; a click, or the focus given back when
        // the window is active again, goes through it the same way.
        SendMessageW(window, WM_NEXTDLGCTL, static_cast<WPARAM>(lParam), TRUE);
    }
    return self->handleMessage(message, wParam, lParam);
}

} // namespace zelvane::win32
