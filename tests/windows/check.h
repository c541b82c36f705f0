// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

// What the console checks run under Wine by ctest share: a check line per
// result and the count at the end, waits for a condition, and the text and
// files they read and write, by their wide names.

#include "utf16.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace check {

inline int passed = 0, failed = 0;

inline bool that(bool ok, const std::string &what)
{
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    std::fflush(stdout);
    ++(ok ? passed : failed);
    return ok;
}

// CreateProcessW with no handles inherited, made again when it fails: Wine,
// heavily loaded, was seen to fail a start with ERROR_INTERNAL_ERROR (1359)
// that the next attempt makes. Each failed attempt prints a note.
inline bool startProcess(const wchar_t *application, std::wstring commandLine, const wchar_t *folder,
                         PROCESS_INFORMATION &process)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        if (CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup,
                           &process))
            return true;
        std::printf("note: %s did not start (error %lu)%s\n", zelvane::toUtf8(commandLine).c_str(), GetLastError(),
                    attempt < 3 ? "; started again" : "");
    }
    return false;
}

inline int summary()
{
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}

// Polls until `done` holds or the deadline passes. Wine's first start of a
// server is slow, so the deadline is generous; a condition that holds
// returns at once.
template<typename Done>
bool waitFor(Done done, int seconds = 60)
{
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    while (!done()) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(20);
    }
    return true;
}

// A text for a check line, in brackets so that blanks at its ends show.
inline std::string show(const std::wstring &text)
{
    std::string shown = zelvane::toUtf8(text);
    shown.insert(shown.begin(), '[');
    shown.push_back(']');
    return shown;
}

// A window's text, also in another process and without hanging on one that
// does not answer.
inline std::wstring textOf(HWND window)
{
    wchar_t text[8192];
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    return std::wstring(text, std::min<std::size_t>(length, 8191));
}

inline bool exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::wstring folderOf(const std::wstring &path)
{
    return path.substr(0, path.find_last_of(L"\\/"));
}

// The whole file; nothing, and `found` false, when it cannot be opened.
inline std::string readFile(const std::wstring &path, bool *found = nullptr)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (found)
        *found = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string content;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        content.append(buffer, read);
    CloseHandle(file);
    return content;
}

inline bool writeFile(const std::wstring &path, const std::string &content)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr)
        && written == content.size();
    CloseHandle(file);
    return ok;
}

// The names in a folder, without "." and "..".
inline std::set<std::wstring> listFolder(const std::wstring &folder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.insert(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// A folder and all in it, read-only files too.
inline void removeTree(const std::wstring &path)
{
    for (const std::wstring &name : listFolder(path)) {
        const std::wstring child = path + L"\\" + name;
        const DWORD attributes = GetFileAttributesW(child.c_str());
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            removeTree(child);
        else
            DeleteFileW(child.c_str());
    }
    RemoveDirectoryW(path.c_str());
}

} // namespace check
