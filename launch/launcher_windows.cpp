// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "launch.h"
#include "utf16.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <vector>

namespace zelvane {

namespace {

// FormatMessage's text for a system error in one language, or nothing. Its
// places for inserts (%1 to %99) all hold `name`: the system's texts for a
// program that cannot start name it there ("%1 is not a valid Win32
// application"). Every place has an argument, so none is read past the array.
std::wstring systemMessage(DWORD number, DWORD language, const std::wstring &name)
{
    std::array<DWORD_PTR, 100> inserts;
    inserts.fill(reinterpret_cast<DWORD_PTR>(name.c_str()));
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, number,
        language, reinterpret_cast<wchar_t *>(&buffer), 0, reinterpret_cast<va_list *>(inserts.data()));
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    return text;
}

// The program's name in a command line: up to the closing quote if it is
// quoted, else up to the first blank.
std::string_view programOf(std::string_view commandLine)
{
    if (commandLine.starts_with('"')) {
        const std::size_t close = commandLine.find('"', 1);
        return commandLine.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    }
    return commandLine.substr(0, commandLine.find_first_of(" \t"));
}

class WindowsLauncher final : public Launcher
{
public:
    // The extra environment is not needed here: Windows lets a program started
    // by the foreground program take the foreground itself.
    std::optional<LaunchFailure> start(std::string_view commandLine, std::span<const EnvironmentEntry>) override
    {
        // A NUL would silently cut the command line short.
        if (commandLine.find('\0') != std::string_view::npos)
            return systemFailure(ERROR_INVALID_PARAMETER);

        // The whole line as typed: no application name, so that the system's
        // own program search applies, and the encoder's runtime splits it.
        // CreateProcessW may write to the buffer, so it is a copy of our own.
        std::wstring line = toWide(commandLine);
        std::vector<wchar_t> buffer(line.begin(), line.end());
        buffer.push_back(L'\0');

        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION process = {};

        // The encoder's window may take the foreground from ours.
        AllowSetForegroundWindow(ASFW_ANY);
        if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE /* no handles inherited */,
                            CREATE_UNICODE_ENVIRONMENT | CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &startup,
                            &process)) {
            return systemFailure(static_cast<int>(GetLastError()), programOf(commandLine));
        }
        // Nothing is held: the encoder is not watched.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return std::nullopt;
    }
};

} // namespace

std::unique_ptr<Launcher> makeSystemLauncher()
{
    return std::make_unique<WindowsLauncher>();
}

std::string systemErrorDescription(int number, std::string_view name)
{
    // English where the system has it, else the system's default language.
    const auto code = static_cast<DWORD>(number);
    const std::wstring wideName = toWide(name);
    std::wstring text = systemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), wideName);
    if (text.empty())
        text = systemMessage(code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), wideName);
    if (text.empty())
        return "Unknown error " + std::to_string(number);
    // The system's texts end in a line break, which the one-line box drops;
    // the full stop is the system's wording and stays.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return toUtf8(text);
}

} // namespace zelvane
