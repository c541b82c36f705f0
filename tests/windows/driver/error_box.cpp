// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The ERROR box when the encoder cannot be started: its text, frame, modality
// and the focus after it.

#include "driver.h"

namespace driver {

// Two rounds in one program: the first closes the box with Enter, the second with a click, which
// also shows that the box can be raised again after MAIN comes back. Each round compares the box
// with the expected layout, then checks that MAIN has its activation, its text and its focus
// again.
void errorBox(const Run &run)
{
    Zelvane zelvane(run, false);
    if (!zelvane)
        return;
    HWND main = zelvane.main;
    HWND edit = controlsOf(main).edit;
    for (int round = 1; round <= 2; ++round) {
        const std::string when = round == 1 ? "" : " (again)";
        // The second round types nothing: it relies on the name the first round left in the text
        // box, so the wait below also covers that the text was kept.
        type(round == 1 ? L"missing.txt" : L"");
        waitFor([&] { return text(edit) == L"missing.txt"; }, 20);
        press(VK_RETURN);
        HWND box = zelvane.waitForWindow(L"#32770");
        if (!check::that(box != nullptr, "the ERROR box opens" + when))
            return;
        checkEqual(text(box), expectedCaption("ERROR"), "the box's title");
        // The system's own text for "file not found", whichever wording it has.
        wchar_t *message = nullptr;
        // With ALLOCATE_BUFFER the function stores the address of a buffer it allocates, hence the
        // cast of the pointer's own address. The buffer is released with LocalFree. On failure
        // `message` stays null and the description is empty.
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                       reinterpret_cast<wchar_t *>(&message), 0, nullptr);
        std::wstring description = message ? message : L"";
        LocalFree(message);
        // System messages end in a line break: "File not found.\r\n" becomes "File not found."
        // before it is put into the expected text.
        while (!description.empty()
               && (description.back() == L'\n' || description.back() == L'\r' || description.back() == L' '))
            description.pop_back();
        std::vector<HWND> buttons, texts, icons;
        // Sorts the visible children by role. The icon test comes before the text test, so an icon
        // control is not counted as a text, and an empty label is counted as neither.
        for (HWND child : children(box)) {
            const auto childStyle = GetWindowLongPtrW(child, GWL_STYLE);
            if (!IsWindowVisible(child))
                continue;
            if (className(child) == L"Button")
                buttons.push_back(child);
            else if (className(child) == L"Static" && (childStyle & SS_TYPEMASK) == SS_ICON)
                icons.push_back(child);
            else if (className(child) == L"Static" && !text(child).empty())
                texts.push_back(child);
        }
        // Anything but exactly one text is replaced by a marker that cannot match, so the failed
        // check says why. The 2 is the value of ERROR_FILE_NOT_FOUND, the same error the
        // description was fetched for.
        checkEqual(texts.size() == 1 ? text(texts[0]) : std::wstring(L"(none or several)"),
                   zelvane::toWide(zelvane::test::expectedErrorText(2, zelvane::toUtf8(description))),
                   "the box's text");
        checkEqual(buttons.size(), std::size_t(1), "the box's number of buttons");
        // The system's box gives its button no access key.
        std::wstring ok = expectedCaption("ERROR", "Ok");
        std::erase(ok, L'&');
        if (!buttons.empty())
            checkEqual(text(buttons[0]), ok, "the box's button");
        // Passes without an icon control, and also with one that holds no image, for which
        // STM_GETICON returns 0.
        check::that(icons.empty() || !SendMessageW(icons[0], STM_GETICON, 0, 0), "the box shows no icon");
        check::that(GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST, "the box is topmost (system-modal)");
        check::that(!IsWindowEnabled(main), "MAIN takes no input while the box is open");
        check::that(readyForInput(box, buttons.empty() ? nullptr : buttons[0]), "the box takes input" + when);
        if (round == 1) {
            press(VK_RETURN);
        } else if (!buttons.empty()) {
            // Without a button nothing is sent, and the wait below reports the box as still open.
            clickUntil(box, buttons[0], [&] { return !IsWindow(box); });
        }
        check::that(waitFor([&] { return !IsWindow(box); }, 20), "the box closes on its OK" + when);
        check::that(waitFor([&] { return IsWindowEnabled(main) && GetForegroundWindow() == main; }, 20),
                    "MAIN is active again" + when);
        checkEqual(text(edit), std::wstring(L"missing.txt"), "the text after the box" + when);
        // Checked apart from the activation above: MAIN can be in front while another of its
        // controls has the focus.
        check::that(waitFor([&] { return focusOf(main) == edit; }, 20), "the focus back in FileName" + when);
    }
}

} // namespace driver
