// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "launch.h"
#include "utf16.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

namespace zelvane {

namespace {

constexpr std::size_t maxCommandLine = 32767;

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
        // CreateProcessW takes at most 32767 characters with the terminating
        // NUL and refuses a longer line with this error; Wine takes one, so
        // the limit is kept here too, alike on both.
        if (line.size() >= maxCommandLine)
            return systemFailure(commandLineTooLongCode());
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

int outOfMemoryCode()
{
    return ERROR_NOT_ENOUGH_MEMORY;
}

int commandLineTooLongCode()
{
    return ERROR_FILENAME_EXCED_RANGE;
}

} // namespace zelvane
