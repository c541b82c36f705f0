// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Stands in for the encoder on Windows: writes the exact command line it was
// given (GetCommandLineW), how it was asked to show its window and its
// process number, as UTF-8, to the file named by ZELVANE_FAKE_RECORD. Given a
// handle's number in ZELVANE_FAKE_PROBE, it adds the path of the file that
// number has open here, if any: a handle of the starting program's reached it.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>

int wmain()
{
    wchar_t path[4096];
    if (GetEnvironmentVariableW(L"ZELVANE_FAKE_RECORD", path, 4096) == 0)
        return 3;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);

    std::wstring record = std::wstring(GetCommandLineW()) + L"\n"
        + std::to_wstring((startup.dwFlags & STARTF_USESHOWWINDOW) ? 1 : 0) + L" "
        + std::to_wstring(startup.wShowWindow) + L"\nprocess " + std::to_wstring(GetCurrentProcessId()) + L"\n";
    if (const DWORD size = GetEnvironmentVariableW(L"ZELVANE_FAKE_PROBE", nullptr, 0)) {
        std::wstring number(size, L'\0');
        number.resize(GetEnvironmentVariableW(L"ZELVANE_FAKE_PROBE", number.data(), size));
        const auto handle = reinterpret_cast<HANDLE>(
            static_cast<std::uintptr_t>(std::wcstoull(number.c_str(), nullptr, 10)));
        std::wstring opened(GetFinalPathNameByHandleW(handle, nullptr, 0, 0), L'\0');
        opened.resize(opened.empty()
                          ? 0
                          : GetFinalPathNameByHandleW(handle, opened.data(), static_cast<DWORD>(opened.size()), 0));
        record += L"handle " + number + L": " + (opened.empty() ? std::wstring(L"none") : opened) + L"\n";
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, record.data(), static_cast<int>(record.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, record.data(), static_cast<int>(record.size()), utf8.data(), length, nullptr,
                        nullptr);

    const std::wstring part = std::wstring(path) + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 4;
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
    return MoveFileExW(part.c_str(), path, MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
