// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "handles.h"
#include "window_description.h"

#include <windows.h>

#include <string_view>
#include <vector>

namespace zelvane::win32 {

// A top-level window built from its description, as in the base-window
// pattern: it owns its HWND and routes messages to handleMessage. Its window
// class is registered under the description's class name with the dialog
// manager's extra bytes, and unhandled messages go to DefDlgProcW, so that
// IsDialogMessageW and the dialog manager give it Tab, Enter on the default
// or the focused push button, Escape (as IDCANCEL) and access keys.
class FormWindow
{
public:
    FormWindow(const FormWindow &) = delete;
    FormWindow &operator=(const FormWindow &) = delete;
    virtual ~FormWindow() = default;

    HWND hwnd() const { return window_.get(); }

protected:
    explicit FormWindow(const form::Window &form);

    // Creates the window and its controls, sized for the DPI of the monitor
    // it lands on; `position` is the outer top-left corner, or CW_USEDEFAULT.
    bool create(HWND owner, DWORD style, DWORD exStyle, POINT position);

    // The control of this name, and the one a WM_COMMAND came from.
    HWND control(std::string_view name) const;
    const form::Control *controlOf(WPARAM command) const;

    // What the window does not handle itself goes to the dialog manager.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT dpi() const { return dpi_; }
    SIZE outerSize() const;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void layOut(UINT dpi);

    const form::Window &form_;
    DWORD style_ = 0, exStyle_ = 0;
    UniqueWindow window_;
    std::vector<HWND> controls_; // in the description's order
    UniqueFont font_;
    UINT dpi_ = 96;
};

} // namespace zelvane::win32
