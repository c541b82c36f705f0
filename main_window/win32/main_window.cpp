// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "main_window.h"

#include "about_window.h"
#include "dpi.h"
#include "error_report.h"
#include "launch.h"
#include "main_window_description.h"
#include "one_line.h"
#include "text.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

namespace {

// The clipboard's text, and whether it has any.
bool clipboardText(HWND owner, std::wstring &text)
{
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return false;
    bool found = false;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *chars = static_cast<const wchar_t *>(GlobalLock(data))) {
            text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
            found = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return found;
}

// What FileName is given to insert ends at its first line break. A paste, and
// a line break typed, are cut before the box inserts them, each as one step
// that Undo takes back; what reaches the box otherwise is cut afterwards
// (MAIN::FileName_Change).
LRESULT CALLBACK fileNameProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    using zelvane::one_line::isLineBreak;
    switch (message) {
    case WM_PASTE: {
        std::wstring text;
        if (!clipboardText(edit, text))
            break;
        const auto end = std::find_if(text.begin(), text.end(), isLineBreak<wchar_t>);
        if (end == text.end())
            break;
        text.erase(end, text.end());
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        return 0;
    }
    case WM_CHAR:
        // Control characters (Enter's CR among them) the box handles itself.
        if (wParam >= 0x80 && isLineBreak(static_cast<wchar_t>(wParam))) {
            DWORD start = 0, end = 0;
            SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            if (start != end)
                SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, fileNameProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

using Id = zelvane::description::main_window::Id;

MAIN::MAIN(zelvane::Launcher &launcher)
    : FormWindow(zelvane::description::main_window::window)
    , launcher_(launcher)
{
}

bool MAIN::create()
{
    if (!FormWindow::create(nullptr))
        return false;
    Frame1 = control(Id::Frame1);
    FileName = control(Id::FileName);
    Command1 = control(Id::Command1);
    Command2 = control(Id::Command2);
    Command3 = control(Id::Command3);
    fileNameBefore_ = zelvane::win32::windowText(FileName);
    SetWindowSubclass(FileName, fileNameProc, 1, 0);
    loadIcons();
    return true;
}

void MAIN::loadIcons()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto load = [&](int width, int height) {
        return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, width, height, 0));
    };
    using zelvane::win32::systemMetric;
    bigIcon_.reset(load(systemMetric(SM_CXICON, dpi()), systemMetric(SM_CYICON, dpi())));
    smallIcon_.reset(load(systemMetric(SM_CXSMICON, dpi()), systemMetric(SM_CYSMICON, dpi())));
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
}

LRESULT MAIN::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_UPDATE && reinterpret_cast<HWND>(lParam) == FileName) {
            FileName_Change();
        } else if (HIWORD(wParam) == BN_CLICKED) {
            // Escape comes as IDCANCEL, which is no control's: it does nothing.
            const auto id = controlOf<Id>(wParam);
            if (id == Id::Command1)
                Command1_Click();
            else if (id == Id::Command2)
                Command2_Click();
            else if (id == Id::Command3)
                Command3_Click();
        }
        return 0;
    case WM_CLOSE: // the close box, the system menu's Close, Alt+F4
        DestroyWindow(hwnd());
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const LRESULT result = FormWindow::handleMessage(message, wParam, lParam);
        loadIcons();
        return result;
    }
    default:
        return FormWindow::handleMessage(message, wParam, lParam);
    }
}

void MAIN::Command1_Click()
{
    using namespace zelvane::win32;
    if (const auto failure = zelvane::startEncoder(launcher_, zelvane::toUtf8(windowText(FileName))))
        showErrorReport(hwnd(), zelvane::toWide(zelvane::errorReportText(*failure)));
}

// The edit control does not keep to one line by itself: text set or put in
// place of the selection keeps every line break. Pastes and typed breaks are
// cut before they are inserted (fileNameProc); every change, also those, comes
// here before it is shown. What was inserted is told against the text before
// the change, as the Qt form does: the caret need not stand at its end (text
// set whole puts it at the start).
void MAIN::FileName_Change()
{
    if (keepingOneLine_)
        return;
    std::wstring text = zelvane::win32::windowText(FileName);
    DWORD start = 0, end = 0;
    SendMessageW(FileName, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const auto cut = zelvane::one_line::insertedLineBreakCut(std::wstring_view(fileNameBefore_),
                                                             std::wstring_view(text), end);
    if (cut.from != cut.to) {
        keepingOneLine_ = true;
        SendMessageW(FileName, EM_SETSEL, cut.from, cut.to);
        SendMessageW(FileName, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
        keepingOneLine_ = false;
        text.erase(cut.from, cut.to - cut.from);
    }
    fileNameBefore_ = std::move(text);
}

void MAIN::Command2_Click()
{
    DestroyWindow(hwnd());
}

void MAIN::Command3_Click()
{
    zelvane::win32::openAboutWindow(hwnd());
}
