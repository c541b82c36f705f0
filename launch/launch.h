// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane {

// The encoder's name, searched for on the platform's program path.
inline constexpr std::string_view encoderProgram = "TAVIK.EXE";

// A failed start: the system's own error code and its description.
struct LaunchFailure
{
    // What the system said: errno on Linux, a Win32 error code
    // (GetLastError) on Windows; the ERROR box shows it as its number.
    int systemCode = 0;
    std::string description;

    bool operator==(const LaunchFailure &) const = default;
};

// A variable set in the started program's environment only, such as the
// desktop's permission for its first window to take the focus.
struct EnvironmentEntry
{
    std::string name;
    std::string value;
};

// "TAVIK.EXE " followed by the typed text, unchanged.
std::string encoderCommandLine(std::string_view typedText);

// Splits a command line into words at runs of blanks (spaces and tabs), with no
// quote or backslash processing: this platform starts programs from a list of
// arguments, and the text is to reach the encoder as typed.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// "Error: <number> Description: <description>".
std::string errorReportText(const LaunchFailure &failure);

// Starts a program from a command line as a process of its own, not through a
// shell, and does not wait for it.
class Launcher
{
public:
    virtual ~Launcher() = default;

    // Returns nothing on success, or why the program could not be started.
    // `extraEnvironment` is added to (or replaces in) the environment the
    // program inherits; a platform that hands such permissions over otherwise
    // may ignore it.
    virtual std::optional<LaunchFailure>
    start(std::string_view commandLine, std::span<const EnvironmentEntry> extraEnvironment) = 0;
};

// Builds the command line from the typed text and starts it. Any failure on the
// way, including running out of memory, comes back as a LaunchFailure.
std::optional<LaunchFailure> startEncoder(Launcher &launcher, std::string_view typedText,
                                          std::span<const EnvironmentEntry> extraEnvironment = {});

// `base` ("NAME=value" strings up to a null pointer) with `extra` set in it.
std::vector<std::string> environmentWith(const char *const *base, std::span<const EnvironmentEntry> extra);

// The platform's launcher.
std::unique_ptr<Launcher> makeSystemLauncher();

// The system's own codes for running out of memory and for a command line
// too long to start: ENOMEM and E2BIG on Linux; on Windows
// ERROR_NOT_ENOUGH_MEMORY and ERROR_FILENAME_EXCED_RANGE, which CreateProcessW
// gives for a line past its limit.
int outOfMemoryCode();
int commandLineTooLongCode();

// A failure with the system's error code and its text, about `name`.
LaunchFailure systemFailure(int systemCode, std::string_view name = {});

} // namespace zelvane
