// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Tab, Shift+Tab, Enter and Escape in MAIN, the focus an access key leaves,
// and the text box's length.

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

// An access key moves the focus to its push button, which becomes the
// default, and presses it: Alt+A, Return (About closes), Return opens About
// again, from the text box as from another button.
void accessKeys(const Run &run)
{
    Zelvane zelvane(run);
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    const MainControls controls = controlsOf(main);
    if (!check::that(controls.found(), "MAIN has its text box and three buttons"))
        return;
    const auto aboutOpen = [&] { return zelvane.find(L"FrmAbout") != nullptr; };
    const auto closeAbout = [&](const std::string &opens, const std::string &name) {
        HWND about = zelvane.waitForWindow(L"FrmAbout");
        if (!check::that(about != nullptr, opens + name))
            return false;
        check::that(readyForInput(about, childWith(about, L"Button", expectedCaption("FrmAbout", "CommandOk"))),
                    "FrmAbout takes input" + name);
        press(VK_RETURN);
        return check::that(waitFor([&] { return !IsWindow(about) && GetForegroundWindow() == main; }, 20),
                           "Return closes About, MAIN is active again" + name);
    };
    const struct
    {
        const char *name;
        HWND MainControls::*from;
    } rows[] = {{"from FileName", &MainControls::edit}, {"from OK", &MainControls::ok}};
    for (const auto &row : rows) {
        const std::string name = std::string(" (Alt+A ") + row.name + ")";
        if (!check::that(tabTo(main, controls.*row.from), "Tab reaches the start" + name))
            continue;
        if (row.from == &MainControls::edit)
            Zelvane::waitForKeys(controls.edit);
        pressAlt('A', aboutOpen, controls.edit);
        if (!closeAbout("About opens", name))
            return;
        check::that(waitFor([&] { return focusOf(main) == controls.about; }, 20), "the focus stays on About" + name);
        check::that(waitFor(
                        [&] {
                            return (GetWindowLongPtrW(controls.about, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON
                                && (GetWindowLongPtrW(controls.ok, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON;
                        },
                        20),
                    "About is the button Enter presses, OK no longer" + name);
        press(VK_RETURN);
        if (!closeAbout("Return on the focused About opens it again", name))
            return;
    }
}

} // namespace driver
