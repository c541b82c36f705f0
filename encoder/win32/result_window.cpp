// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "result_window.h"

#include "report.h"
#include "tavik_resources.h"
#include "utf16.h"

#include <commctrl.h>

#include <algorithm>

namespace tavik {

namespace described = description;
using described::Heading;

namespace {

constexpr UINT finishedMessage = WM_APP;
constexpr UINT refontMessage = WM_APP + 1;
constexpr UINT_PTR progressTimer = 1;

// How long closing waits for a read to stop before the program ends anyway.
constexpr DWORD closeWaitMs = 500;

// Below this size the work is done before a progress bar could be read.
constexpr std::uint64_t progressThreshold = 8u << 20;

// Edit controls break lines at "\r\n" only.
std::wstring forEdit(const std::string &utf8)
{
    std::wstring text;
    for (const wchar_t c : zelvane::toWide(utf8)) {
        if (c == L'\n')
            text += L'\r';
        text += c;
    }
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}

std::wstring lastComponent(const std::wstring &path)
{
    const std::size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

ResultWindow::ResultWindow(std::wstring fileName)
    : fileName_(std::move(fileName))
    , shownName_(zelvane::toWide(shownName(zelvane::toUtf8(lastComponent(fileName_)))))
{
}

ResultWindow::~ResultWindow()
{
    if (worker_) {
        progress_.cancel = true;
        WaitForSingleObject(worker_.get(), INFINITE);
    }
}

bool ResultWindow::exec()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const INT_PTR code = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_RESULT), nullptr, dialogProc,
                                         reinterpret_cast<LPARAM>(this));
    return code == 0 && done_ && result_.ok;
}

INT_PTR CALLBACK ResultWindow::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<ResultWindow *>(lParam)->window_ = window;
    }
    auto *self = reinterpret_cast<ResultWindow *>(GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->handle(message, wParam, lParam) : FALSE;
}

DWORD WINAPI ResultWindow::work(void *parameter)
{
    auto *self = static_cast<ResultWindow *>(parameter);
    self->result_ = encodeFile(self->fileName_, &self->progress_);
    PostMessageW(self->window_, finishedMessage, 0, 0);
    return 0;
}

INT_PTR ResultWindow::handle(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        onInit();
        return FALSE; // the focus is set
    case finishedMessage:
        onFinished();
        return TRUE;
    case WM_TIMER:
        if (wParam == progressTimer)
            onTimer();
        return TRUE;
    case WM_COMMAND:
        // Close, Enter (the default button) and Escape or the close box.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            close();
            return TRUE;
        }
        return FALSE;
    case WM_DPICHANGED:
        // The dialog manager scales the window and its own font; ours follow.
        PostMessageW(window_, refontMessage, 0, 0);
        return FALSE;
    case refontMessage:
        makeFonts();
        layout(summaryLines_, IsWindowVisible(GetDlgItem(window_, IDC_MORSE)) != FALSE);
        return TRUE;
    default:
        return FALSE;
    }
}

void ResultWindow::setHeading(Heading heading)
{
    const std::wstring text = zelvane::toWide(described::headingText(heading, zelvane::toUtf8(shownName_)));
    SetDlgItemTextW(window_, IDC_HEADING, text.c_str());
}

void ResultWindow::onInit()
{
    // The icons at the system's sizes; GetSystemMetrics needs no Windows 10
    // function, so the program starts on older systems too.
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const auto &[size, which] : {std::pair{SM_CXICON, ICON_BIG}, std::pair{SM_CXSMICON, ICON_SMALL}}) {
        const int pixels = GetSystemMetrics(size);
        if (HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(IDI_TAVIK), IMAGE_ICON, pixels, pixels, LR_SHARED))
            SendMessageW(window_, WM_SETICON, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(icon));
    }
    const std::wstring title = zelvane::toWide(described::title);
    SetWindowTextW(window_,
                   shownName_.empty() ? title.c_str()
                                      : (title + zelvane::toWide(described::titleSeparator) + shownName_).c_str());
    SetDlgItemTextW(window_, IDOK, zelvane::toWide(described::part(described::Id::Close).caption).c_str());
    makeFonts();
    SendDlgItemMessageW(window_, IDC_PROGRESS, PBM_SETRANGE32, 0, 1000);
    layout(1, false);
    centre();

    SetForegroundWindow(window_);
    SetFocus(GetDlgItem(window_, IDOK));
    if (fileName_.empty()) {
        done_ = true;
        result_.error = "no file name was given";
        setHeading(Heading::NoFileName);
        SetDlgItemTextW(window_, IDC_SUMMARY, forEdit(usageText).c_str());
        layout(4, false);
        return;
    }
    setHeading(Heading::Encoding);
    worker_.reset(CreateThread(nullptr, 0, work, this, 0, nullptr));
    if (!worker_) {
        // No thread to be had: the work is done here, the window waits.
        result_ = encodeFile(fileName_, &progress_);
        onFinished();
        return;
    }
    SetTimer(window_, progressTimer, 50, nullptr);
}

void ResultWindow::onTimer()
{
    const std::uint64_t total = progress_.bytesTotal;
    if (total == 0) {
        // A pipe or a device, which may never end: the amount read shows
        // that it runs, and that it may be closed.
        const std::wstring read = zelvane::toWide(formatAmountRead(progress_.bytesRead));
        if (read != shownAmount_) {
            SetDlgItemTextW(window_, IDC_SUMMARY, read.c_str());
            shownAmount_ = read;
        }
        return;
    }
    if (total < progressThreshold)
        return;
    // The bar stands above the summary until the result is there.
    const HWND bar = GetDlgItem(window_, IDC_PROGRESS);
    if (!IsWindowVisible(bar)) {
        ShowWindow(bar, SW_SHOWNA);
        layout(summaryLines_, false);
    }
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(progress_.bytesRead * 1000 / total), 0);
}

void ResultWindow::onFinished()
{
    if (worker_) {
        WaitForSingleObject(worker_.get(), INFINITE);
        worker_.reset();
    }
    KillTimer(window_, progressTimer);
    done_ = true;
    ShowWindow(GetDlgItem(window_, IDC_PROGRESS), SW_HIDE);

    std::wstring summary;
    if (result_.ok) {
        setHeading(Heading::Encoded);
        summary = forEdit(formatSummary(result_));
    } else {
        setHeading(Heading::Failed);
        summary = zelvane::toWide(result_.error);
    }
    SetDlgItemTextW(window_, IDC_SUMMARY, summary.c_str());
    const bool withMorse = result_.ok && !result_.preview.empty();
    if (withMorse)
        SetDlgItemTextW(window_, IDC_MORSE, forEdit(formatPreview(result_.preview, 40, 2000)).c_str());

    // As many lines as the summary takes at the control's width, up to a dozen.
    const HWND control = GetDlgItem(window_, IDC_SUMMARY);
    RECT box = {};
    GetClientRect(control, &box);
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    DrawTextW(dc, summary.c_str(), static_cast<int>(summary.size()), &box,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const int lineHeight = std::max<int>(1, metrics.tmHeight);
    summaryLines_ = std::clamp(static_cast<int>((box.bottom - box.top + lineHeight - 1) / lineHeight), 1,
                               described::layout.summaryMaxLines);
    layout(summaryLines_, withMorse);
    ShowWindow(GetDlgItem(window_, IDC_MORSE), withMorse ? SW_SHOWNA : SW_HIDE);
    centre();
    SetFocus(GetDlgItem(window_, IDOK));
}

// Grown to fit the result, the window is centred again on its monitor's work area.
void ResultWindow::centre()
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    RECT frame = {};
    if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)
        || !GetWindowRect(window_, &frame))
        return;
    const RECT &area = monitor.rcWork;
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int x = area.left + std::max(0L, (area.right - area.left - width) / 2);
    const int y = area.top + std::max(0L, (area.bottom - area.top - height) / 2);
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ResultWindow::close()
{
    if (worker_) {
        // A read that waits on its input (a pipe, a slow share) is cut short.
        progress_.cancel = true;
        CancelSynchronousIo(worker_.get());
        // Some reads cannot be cut short (a serial port, a pipe under some
        // drivers) and would hold the program for good: it ends without
        // them. The temporary output is still marked for deletion then, so
        // the system removes it as the process's handles close. Anything else
        // the work does ends, and is waited for: moving the output into
        // place, say.
        const ULONGLONG deadline = GetTickCount64() + closeWaitMs;
        while (WaitForSingleObject(worker_.get(), 50) == WAIT_TIMEOUT) {
            if (progress_.reading && GetTickCount64() >= deadline)
                ExitProcess(1);
        }
        worker_.reset();
    }
    EndDialog(window_, done_ && result_.ok ? 0 : 1);
}

void ResultWindow::makeFonts()
{
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(window_, WM_GETFONT, 0, 0)), sizeof font, &font);
    LOGFONTW bold = font;
    bold.lfWeight = FW_BOLD;
    bold_.reset(CreateFontIndirectW(&bold));
    LOGFONTW fixed = font;
    fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynW(fixed.lfFaceName, L"Consolas", LF_FACESIZE);
    fixed_.reset(CreateFontIndirectW(&fixed));
    SendDlgItemMessageW(window_, IDC_HEADING, WM_SETFONT, reinterpret_cast<WPARAM>(bold_.get()), TRUE);
    SendDlgItemMessageW(window_, IDC_MORSE, WM_SETFONT, reinterpret_cast<WPARAM>(fixed_.get()), TRUE);
}

// The description's layout, in dialog units, which follow the dialog's font
// and DPI (MapDialogRect).
void ResultWindow::layout(int summaryLines, bool withMorse)
{
    const described::Layout &d = described::layout;
    const int partWidth = d.width - 2 * d.margin;
    auto place = [this](int id, int x, int y, int w, int h) {
        RECT r = {x, y, x + w, y + h};
        MapDialogRect(window_, &r);
        SetWindowPos(GetDlgItem(window_, id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    int y = d.margin;
    place(IDC_HEADING, d.margin, y, partWidth, d.headingHeight);
    y += d.headingHeight + d.spacing;
    // Shown, as its own flag says: the window itself may not be shown yet.
    if (GetWindowLongPtrW(GetDlgItem(window_, IDC_PROGRESS), GWL_STYLE) & WS_VISIBLE) {
        place(IDC_PROGRESS, d.margin, y, partWidth, d.progressHeight);
        y += d.progressHeight + d.spacing;
    }
    const int summaryHeight = summaryLines * d.summaryLineHeight;
    place(IDC_SUMMARY, d.margin, y, partWidth, summaryHeight);
    y += summaryHeight + d.spacing;
    if (withMorse) {
        place(IDC_MORSE, d.margin, y, partWidth, d.morseHeight);
        y += d.morseHeight + d.spacing;
    }
    place(IDOK, d.width - d.margin - d.closeWidth, y, d.closeWidth, d.closeHeight);
    y += d.closeHeight + d.margin;

    RECT client = {0, 0, d.width, y};
    MapDialogRect(window_, &client);
    RECT frame = {}, inner = {};
    GetWindowRect(window_, &frame);
    GetClientRect(window_, &inner);
    const int extraWidth = (frame.right - frame.left) - (inner.right - inner.left);
    const int extraHeight = (frame.bottom - frame.top) - (inner.bottom - inner.top);
    SetWindowPos(window_, nullptr, 0, 0, client.right + extraWidth, client.bottom + extraHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace tavik
