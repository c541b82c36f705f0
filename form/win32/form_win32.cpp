// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "form_win32.h"

#include "dpi.h"
#include "text.h"

#include <algorithm>

namespace zelvane::win32 {

namespace {

// Control ids start above the dialog manager's IDOK and IDCANCEL, so that
// Escape (IDCANCEL) never reaches a control.
constexpr int firstControlId = 100;

HINSTANCE instance()
{
    return GetModuleHandleW(nullptr);
}

struct ControlClass
{
    const wchar_t *windowClass;
    DWORD style;
    DWORD exStyle;
};

ControlClass controlClass(const form::Control &control)
{
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (control.kind) {
    case form::Kind::GroupBox:
        return {L"BUTTON", child | BS_GROUPBOX, 0};
    case form::Kind::TextBox:
        return {L"EDIT", child | WS_TABSTOP | WS_GROUP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case form::Kind::PushButton:
        // BS_NOTIFY: the window hears when a button takes the focus.
        return {L"BUTTON",
                child | WS_TABSTOP | WS_GROUP | BS_NOTIFY | (control.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                0};
    case form::Kind::Label:
        return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
    case form::Kind::Picture:
        return {L"STATIC", child | SS_OWNERDRAW, 0};
    }
    return {L"STATIC", child, 0};
}

// Where a control sits in the window's client area, at this DPI: a control
// inside a frame is placed from the frame's corner.
RECT controlRect(const form::Window &form, const form::Control &control, UINT dpi)
{
    int left = control.left, top = control.top;
    if (!control.parent.empty()) {
        for (const form::Control &parent : form.controls) {
            if (parent.name == control.parent) {
                left += parent.left;
                top += parent.top;
            }
        }
    }
    const int d = static_cast<int>(dpi);
    const int x = form::toPixels(left, d), y = form::toPixels(top, d);
    return {x, y, x + form::toPixels(control.width, d), y + form::toPixels(control.height, d)};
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

} // namespace

FormWindow::FormWindow(const form::Window &form)
    : form_(form)
{
}

bool FormWindow::create(HWND owner, DWORD style, DWORD exStyle, POINT position)
{
    const std::wstring className = wide(form_.className);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExW(instance(), className.c_str(), &windowClass)) {
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &FormWindow::windowProc;
        windowClass.cbWndExtra = DLGWINDOWEXTRA;
        windowClass.hInstance = instance();
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        windowClass.lpszClassName = className.c_str();
        if (!RegisterClassExW(&windowClass))
            return false;
    }

    style_ = style;
    exStyle_ = exStyle;
    // The window's DPI is known once it exists: created at no size, then sized.
    HWND window = CreateWindowExW(exStyle, className.c_str(), wide(form_.title).c_str(), style, position.x, position.y,
                                  0, 0, owner, nullptr, instance(), this);
    if (!window)
        return false;

    std::vector<const form::Control *> order;
    for (const form::Control &c : form_.controls)
        order.push_back(&c);
    // Created in tab order: the dialog manager's Tab follows the z-order. A
    // frame, which takes no focus, goes just before the first control inside
    // it, as in a dialog template: screen readers take its caption as the
    // name of that control.
    std::stable_sort(order.begin(), order.end(),
                     [](const form::Control *a, const form::Control *b) { return a->tabIndex < b->tabIndex; });
    for (auto frame = order.begin(); frame != order.end(); ++frame) {
        if ((*frame)->kind != form::Kind::GroupBox)
            continue;
        const auto inside = std::find_if(order.begin(), order.end(),
                                         [&](const form::Control *c) { return c->parent == (*frame)->name; });
        if (inside < frame)
            std::rotate(inside, frame, frame + 1);
    }
    controls_.assign(form_.controls.size(), nullptr);
    for (const form::Control *c : order) {
        const auto index = static_cast<std::size_t>(c - form_.controls.data());
        const ControlClass kind = controlClass(*c);
        HWND child = CreateWindowExW(kind.exStyle, kind.windowClass, wide(c->caption).c_str(), kind.style, 0, 0, 0, 0,
                                     window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(firstControlId + index)),
                                     instance(), nullptr);
        if (!child)
            return false;
        controls_[index] = child;
        if (c->kind == form::Kind::TextBox) // no limit: the default stops at 32,767 characters
            SendMessageW(child, EM_SETLIMITTEXT, 0, 0);
        if (c->defaultButton)
            SendMessageW(window, DM_SETDEFID, static_cast<WPARAM>(firstControlId + index), 0);
    }
    layOut(windowDpi(window));
    if (position.x != CW_USEDEFAULT) {
        SetWindowPos(window, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

SIZE FormWindow::outerSize() const
{
    const int d = static_cast<int>(dpi_);
    const RECT outer = outerRect({form::toPixels(form_.clientWidth, d), form::toPixels(form_.clientHeight, d)}, style_,
                                 exStyle_, dpi_);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void FormWindow::layOut(UINT dpi)
{
    dpi_ = dpi;
    const SIZE outer = outerSize();
    SetWindowPos(hwnd(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    LOGFONTW logFont = messageFont(dpi);
    font_.reset(CreateFontIndirectW(&logFont));
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const form::Control &c = form_.controls[i];
        HWND child = controls_[i];
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        RECT rect = controlRect(form_, c, dpi);
        if (c.kind == form::Kind::Label) { // one line, sized to fit its text
            const SIZE size = textSize(child, font_.get(), windowText(child));
            rect.right = rect.left + size.cx;
            rect.bottom = rect.top + size.cy;
        }
        SetWindowPos(child, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

HWND FormWindow::control(std::string_view name) const
{
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (form_.controls[i].name == name)
            return controls_[i];
    }
    return nullptr;
}

const form::Control *FormWindow::controlOf(WPARAM command) const
{
    const int id = LOWORD(command) - firstControlId;
    if (id < 0 || static_cast<std::size_t>(id) >= form_.controls.size())
        return nullptr;
    return &form_.controls[static_cast<std::size_t>(id)];
}

LRESULT FormWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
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
