// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Tab, Shift+Tab, Enter and Escape in MAIN, and the text box's length.

#include "driver.h"

namespace driver {

void keys(const Run &run)
{
    Zelvane zelvane(run);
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

} // namespace driver
