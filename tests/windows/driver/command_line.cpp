// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The command line each key or button starts the encoder with, and the text
// box that holds one line.

#include "driver.h"

#include <cstring>

namespace driver {

namespace {

// Puts `text` on the clipboard; false if the clipboard would not take it.
bool setClipboard(const std::wstring &text)
{
    if (!waitFor([] { return OpenClipboard(nullptr) != FALSE; }, 10))
        return false;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool set = false;
    if (memory) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        if (!set)
            GlobalFree(memory);
    }
    CloseClipboard();
    return set;
}

} // namespace

// How each key or button starts the encoder: the line it received.
void commandLine(const Run &run)
{
    enum class Press { EnterInBox, EnterOnOk, AltO, ClickOk };
    const struct
    {
        const char *name;
        std::wstring typed;
        Press how;
    } cases[] = {
        {"Enter in the empty box", L"", Press::EnterInBox},
        {"Enter on a plain name", L"notes.txt", Press::EnterInBox},
        {"Alt+O, blanks before, inside and after", L"  my  file .txt ", Press::AltO},
        {"Enter on a focused OK, quotes", L"\"my file.txt\" 'x' \\\"y\\\"", Press::EnterOnOk},
        {"a click on OK, non-ASCII", L"\u00DCbung \u65E5\u672C \U0001F600.txt", Press::ClickOk},
        {"Enter, cmd.exe's metacharacters", L"a&b|c>d^e %PATH% (x)", Press::EnterInBox},
    };
    for (const auto &c : cases) {
        Zelvane zelvane(run);
        if (!zelvane)
            continue;
        const auto encoderStarted = [&] { return !zelvane.record().empty(); };
        const MainControls controls = controlsOf(zelvane.main);
        type(c.typed);
        if (!check::that(waitFor([&] { return text(controls.edit) == c.typed; }, 20), std::string(c.name) + ": typed"))
            continue;
        switch (c.how) {
        case Press::EnterInBox:
            press(VK_RETURN);
            break;
        case Press::EnterOnOk:
            check::that(tabTo(zelvane.main, controls.ok), std::string(c.name) + ": Tab reaches OK");
            press(VK_RETURN);
            break;
        case Press::AltO:
            pressAlt('O', encoderStarted, controls.edit);
            break;
        case Press::ClickOk:
            clickUntil(zelvane.main, controls.ok, encoderStarted);
            break;
        }
        checkEqual(zelvane.receivedCommandLine(), "TAVIK.EXE " + zelvane::toUtf8(c.typed),
                   std::string(c.name) + ": the command line");
        // What a box shown instead says (an ERROR box: why the start failed).
        std::wstring shown;
        if (const HWND box = zelvane.find(L"#32770")) {
            shown = text(box);
            for (const HWND child : children(box))
                shown += L" | " + text(child);
        }
        check::that(text(controls.edit) == c.typed && IsWindowEnabled(zelvane.main) && shown.empty(),
                    std::string(c.name) + ": nothing shown, the text kept"
                        + (shown.empty() ? "" : "; shown: " + zelvane::toUtf8(shown)));
    }
}

// FileName holds one line: text pasted, typed or set in it ends at its first
// line break, and Enter starts the encoder on that line. What the box held
// before stays, wherever the caret ends.
void oneLine(const Run &run)
{
    enum class How { Paste, Type, SetText, ReplaceAtStart };
    const struct
    {
        const char *name;
        std::wstring inserted;
        How how;
        std::wstring kept;
        std::wstring before = L"";
    } cases[] = {
        {"paste, LF at the end", L"cpu.txt\n", How::Paste, L"cpu.txt"},
        {"paste, LF inside", L"line1\nline2\ttab", How::Paste, L"line1"},
        {"paste, CR", L"a\rb", How::Paste, L"a"},
        {"paste, CRLF", L"a.txt\r\nb.txt\r\n", How::Paste, L"a.txt"},
        {"paste, NEL", L"a\u0085b", How::Paste, L"a"},
        {"paste, line separator", L"a\u2028b", How::Paste, L"a"},
        {"paste, paragraph separator", L"a\u2029b", How::Paste, L"a"},
        {"paste, a tab kept", L"a\tb", How::Paste, L"a\tb"},
        {"typed, a line separator", L"a\u2028b", How::Type, L"ab"},
        {"set, LF", L"a\nb", How::SetText, L"a"},
        // As an assistive tool inserts at the start: the caret goes to 0.
        {"set, a break inserted before the name", L"dir/\nmore\nnotes.txt", How::SetText, L"dir/notes.txt",
         L"notes.txt"},
        {"replaced at the start, LF", L"dir/\nmore", How::ReplaceAtStart, L"dir/notes.txt", L"notes.txt"},
    };
    Zelvane zelvane(run);
    if (!zelvane)
        return;
    const MainControls controls = controlsOf(zelvane.main);
    for (const auto &c : cases) {
        const std::string name = std::string("one line, ") + c.name;
        SendMessageW(controls.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.before.c_str()));
        switch (c.how) {
        case How::Paste:
            // As the context menu's Paste does.
            if (!check::that(setClipboard(c.inserted), name + ": on the clipboard"))
                continue;
            SendMessageW(controls.edit, WM_PASTE, 0, 0);
            break;
        case How::Type:
            type(c.inserted);
            break;
        case How::SetText:
            SendMessageW(controls.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.inserted.c_str()));
            break;
        case How::ReplaceAtStart:
            SendMessageW(controls.edit, EM_SETSEL, 0, 0);
            SendMessageW(controls.edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.inserted.c_str()));
            break;
        }
        // Typed keys arrive in their own time: wait for as many characters.
        if (c.how == How::Type)
            waitFor([&] { return text(controls.edit).size() >= c.kept.size(); }, 20);
        checkEqual(text(controls.edit), c.kept, name);
    }
    // Undo takes a cut insertion back whole, as it does any paste: the box
    // holds what it held before, the selection's text too.
    const struct
    {
        const char *name;
        std::wstring before;
        DWORD from, to; // the selection
        How how;
        std::wstring inserted;
        std::wstring kept;
    } undone[] = {
        {"paste, no break", L"x", 1, 1, How::Paste, L"y", L"xy"},
        {"paste, CR inside", L"x", 1, 1, How::Paste, L"y.txt\rz", L"xy.txt"},
        {"paste over a selection, paragraph separator", L"name.txt", 0, 4, How::Paste, L"new\u2029x", L"new.txt"},
        {"typed, a line separator over a selection", L"abc", 1, 2, How::Type, L"\u2028", L"ac"},
    };
    for (const auto &c : undone) {
        const std::string name = std::string("one line, undo, ") + c.name;
        SendMessageW(controls.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.before.c_str()));
        SendMessageW(controls.edit, EM_SETSEL, c.from, c.to);
        if (c.how == How::Paste) {
            if (!check::that(setClipboard(c.inserted), name + ": on the clipboard"))
                continue;
            SendMessageW(controls.edit, WM_PASTE, 0, 0);
        } else {
            type(c.inserted);
            waitFor([&] { return text(controls.edit) == c.kept; }, 20);
        }
        checkEqual(text(controls.edit), c.kept, name + ": inserted");
        check::that(SendMessageW(controls.edit, EM_CANUNDO, 0, 0) != 0, name + ": can be undone");
        SendMessageW(controls.edit, EM_UNDO, 0, 0);
        checkEqual(text(controls.edit), c.before, name + ": undone");
    }

    SendMessageW(controls.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    if (setClipboard(L"cpu.txt\n")) {
        SendMessageW(controls.edit, WM_PASTE, 0, 0);
        press(VK_RETURN);
        checkEqual(zelvane.receivedCommandLine(), std::string("TAVIK.EXE cpu.txt"),
                   "one line: Enter starts the encoder on it");
    }
}

} // namespace driver
