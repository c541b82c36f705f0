// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Every way to end Zelvane, and its exit code.

#include "driver.h"

namespace driver {

// Starts a fresh process for each way of closing the program, since a successful one ends it, and
// expects exit code 0. Text is typed first, so a prompt about losing it would keep the process
// running and fail the check. What the click and key helpers return is ignored, because the exit
// code shows whether they worked.
void exits(const Run &run)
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
        Zelvane zelvane(run);
        if (!zelvane)
            continue;
        const MainControls controls = controlsOf(zelvane.main);
        // Zero seconds makes this a poll: -1 means the process is still running.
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
        // This waits up to 30 seconds by default, and a process still running then gives -1, which
        // fails the comparison.
        checkEqual(zelvane.exitCode(), 0L, std::string("the exit code after ") + way.name);
    }
}

} // namespace driver
