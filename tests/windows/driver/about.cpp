// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// FrmAbout opened and closed every way a user can: centred each time, MAIN
// blocked meanwhile, active again after.

#include "driver.h"

#include <cstdlib>
#include <set>

namespace driver {

// Runs six pairs of an opening and a closing way against one program, so that each pass also
// starts from the state the last one left. A pass opens FrmAbout, lets it settle, measures it,
// closes it and waits for MAIN, which has to be in front before the next pass sends its keys. If
// FrmAbout does not open, the rest is given up, as there is no window to measure or close.
void about(const Run &run)
{
    Zelvane zelvane(run);
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    MONITORINFO monitor = {};
    // GetMonitorInfoW fails unless the structure's size is set first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
    // In screen coordinates, as GetWindowRect gives them, so the two can be compared without
    // mapping.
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
    // The place measured in the first pass, against which the later ones are compared. An empty
    // `seen` marks that pass.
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
        // Compares sums of opposite edges, which are twice the centres, so no half pixel is lost
        // to division. A work area from 100 to 900 sums to 1000; a window from 301 to 700 sums to
        // 1001 and passes, 302 to 700 does not. Each call refreshes `outer`, which the checks
        // below then use.
        const auto centred = [&] {
            GetWindowRect(about, &outer);
            return std::abs((outer.left + outer.right) - (work.left + work.right)) <= 1
                && std::abs((outer.top + outer.bottom) - (work.top + work.bottom)) <= 1;
        };
        // A timeout is not reported here: the check on dx and dy fails in its place, with the last
        // measured rectangle.
        waitFor(centred, 20);
        if (seen.empty())
            first = outer;
        const int dx = (outer.left + outer.right) - (work.left + work.right);
        const int dy = (outer.top + outer.bottom) - (work.top + work.bottom);
        check::that(std::abs(dx) <= 1 && std::abs(dy) <= 1, "FrmAbout is centred on the work area" + name);
        checkEqual(outer, first, "FrmAbout's place, the same each time" + name);
        // Must come after `first` is set above, or the first pass would leave it empty.
        seen.insert(about);
        check::that(!IsWindowEnabled(main), "MAIN takes no input while About is open" + name);
        HWND ok = childWith(about, L"Button", expectedCaption("FrmAbout", "CommandOk"));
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
            // Posted, not sent, so the driver does not wait inside FrmAbout's own closing; the
            // wait below sees the result.
            PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Close::AltF4:
            pressAlt(VK_F4, [&] { return !IsWindow(about); });
            break;
        }
        // IsWindow still holds for a window that is only hidden, so this asks for real
        // destruction.
        check::that(waitFor([&] { return !IsWindow(about); }, 20), "FrmAbout is destroyed" + name);
        check::that(waitFor([&] { return IsWindowEnabled(main) && GetForegroundWindow() == main; }, 20),
                    "MAIN is active again" + name);
        check::that(IsWindow(main), "MAIN is still open" + name);
    }
}

} // namespace driver
