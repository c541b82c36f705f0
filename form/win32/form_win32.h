// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "handles.h"
#include "window_description.h"

#include <windows.h>

#include <optional>
#include <vector>

namespace zelvane::win32 {

// A control's id (GetDlgCtrlID) is this plus its index in the description:
// above the dialog manager's IDOK and IDCANCEL, so that Escape (IDCANCEL)
// never reaches a control.
inline constexpr int firstControlId = 100;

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
    explicit FormWindow(const description::Window &described);

    // Creates the window and its controls, not yet shown: the frame its
    // border asks for, a task-bar button of its own or none (an owned window
    // has none), where its placement puts it (on `owner`'s monitor), sized
    // for the DPI of the monitor it lands on and grown where the message
    // font needs more room than the twips give (description::fontScale), the
    // focus on the first control in tab order.
    bool create(HWND owner);

    // The control of this Id, and the Id of the one a WM_COMMAND came from.
    template<typename Id>
    HWND control(Id id) const
    {
        return controls_.at(description::index(id));
    }
    template<typename Id>
    std::optional<Id> controlOf(WPARAM command) const
    {
        if (const auto index = controlIndex(command))
            return static_cast<Id>(*index);
        return std::nullopt;
    }

    // What the window does not handle itself comes here: the icon is drawn
    // and a change of DPI laid out; the rest goes to the dialog manager.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT dpi() const { return dpi_; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool createControls();
    std::optional<std::size_t> controlIndex(WPARAM command) const;
    SIZE outerSize() const;
    void layOut(UINT dpi);
    bool drawIcon(const DRAWITEMSTRUCT &item) const;

    const description::Window &described_;
    DWORD style_ = 0, exStyle_ = 0;
    UniqueWindow window_;
    std::vector<HWND> controls_; // in the description's order
    UniqueFont font_;
    UINT dpi_ = 96;
    double scale_ = 1.0; // the font's, at dpi_
};

} // namespace zelvane::win32
