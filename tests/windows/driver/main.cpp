// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Uses zelvane.exe as a user would, through the Windows API: finds its windows,
// reads their styles, sizes, controls and focus, types and presses keys with
// SendInput, and reads what the test encoder received.
//   zelvane_driver DPI [GROUP...]
//   zelvane_driver DPI --message-font POINTS
// DPI is the density the Wine prefix was set to; the groups are layout,
// parity, keys, commandline, error, about, fonts and exit (all when none is
// named). Prints a line per check and exits with 1 if any failed. The second
// form sets the prefix's message font to POINTS, as a user would.

#include "driver.h"

#include <cstdio>
#include <cwchar>
#include <set>

namespace {

void setDpiAware()
{
    // Reads the windows' true pixels, not ones scaled for an unaware reader.
    using Function = BOOL(WINAPI *)(HANDLE);
    const auto set = reinterpret_cast<Function>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (set)
        set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))); // per monitor, version 2
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    setDpiAware();
    if (argc < 2) {
        std::fputs("usage: zelvane_driver DPI [layout|parity|keys|commandline|error|about|fonts|exit...]\n"
                   "       zelvane_driver DPI --message-font POINTS\n",
                   stderr);
        return 2;
    }
    if (argc == 4 && std::wcscmp(argv[2], L"--message-font") == 0) {
        const int dpi = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
        const bool set = driver::setMessageFont(static_cast<int>(std::wcstol(argv[3], nullptr, 10)), dpi);
        if (!set)
            std::fputs("cannot set the message font\n", stderr);
        return set ? 0 : 1;
    }
    driver::Run run = {static_cast<int>(std::wcstol(argv[1], nullptr, 10)), {}};
    std::set<std::wstring> groups(argv + 2, argv + argc);
    const auto wanted = [&](const wchar_t *group) { return groups.empty() || groups.count(group); };

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring bin = check::folderOf(self);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The program runs from a folder of its own with no encoder beside it:
    // the system's search looks in the program's folder first.
    driver::Paths &paths = run.paths;
    const std::wstring work = std::wstring(temp) + L"zelvane-driver-" + std::to_wstring(GetCurrentProcessId());
    paths.emptyFolder = work + L"\\empty";
    CreateDirectoryW(work.c_str(), nullptr);
    CreateDirectoryW(paths.emptyFolder.c_str(), nullptr);
    paths.program = work + L"\\zelvane.exe";
    if (!CopyFileW((bin + L"\\zelvane.exe").c_str(), paths.program.c_str(), FALSE)) {
        std::fputs("cannot copy zelvane.exe\n", stderr);
        return 2;
    }
    paths.encoderFolder = check::folderOf(bin) + L"\\encoder-bin";
    paths.record = work + L"\\record.txt";

    const struct
    {
        const wchar_t *group;
        void (*run)(const driver::Run &);
    } table[] = {
        // clang-format off
        {L"layout", driver::layoutMain},
        {L"layout", driver::minimiseAndRestore},
        {L"layout", driver::dpiChange},
        {L"layout", driver::layoutAbout},
        {L"parity", driver::parity},
        {L"keys", driver::keys},
        {L"keys", driver::accessKeys},
        {L"commandline", driver::commandLine},
        {L"commandline", driver::oneLine},
        {L"error", driver::errorBox},
        {L"about", driver::about},
        {L"fonts", driver::fonts},
        {L"exit", driver::exits},
        // clang-format on
    };
    for (const auto &entry : table) {
        if (wanted(entry.group))
            entry.run(run);
    }

    DeleteFileW(paths.record.c_str());
    DeleteFileW(paths.program.c_str());
    RemoveDirectoryW(paths.emptyFolder.c_str());
    RemoveDirectoryW(work.c_str());
    return check::summary();
}
