// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "launch.h"

#include "process_basics.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace zelvane {

// Turns typed text into a started program and gives failures back as values, not exceptions.
// startEncoder joins the text to the program's name and hands the line to a Launcher, whose start
// can use splitCommandLine and environmentWith to build its argument and environment lists. The
// functions share no state.
std::string encoderCommandLine(std::string_view typedText)
{
    std::string line;
    line.reserve(encoderProgram.size() + 1 + typedText.size());
    line.append(encoderProgram).append(" ").append(typedText);
    return line;
}

std::vector<std::string> splitCommandLine(std::string_view commandLine)
{
    constexpr std::string_view blanks = " \t";
    std::vector<std::string> words;
    std::size_t pos = commandLine.find_first_not_of(blanks);
    while (pos != std::string_view::npos) {
        const std::size_t end = commandLine.find_first_of(blanks, pos);
        // For the last word `end` is npos: substr stops at the text's end, and the next search
        // finds nothing, which ends the loop. "a  b" gives "a" from 0 to 1, then "b" from 3.
        words.emplace_back(commandLine.substr(pos, end - pos));
        pos = commandLine.find_first_not_of(blanks, end);
    }
    return words;
}

std::string errorReportText(const LaunchFailure &failure)
{
    return "Error: " + std::to_string(failure.systemCode) + " Description: " + failure.description;
}

LaunchFailure systemFailure(int systemCode, std::string_view name)
{
    return {systemCode, systemErrorDescription(systemCode, name)};
}

std::vector<std::string> environmentWith(const char *const *base, std::span<const EnvironmentEntry> extra)
{
    std::vector<std::string> environment;
    for (const char *const *entry = base; entry && *entry; ++entry) {
        const std::string_view text = *entry;
        // Without a '=', the whole entry counts as the name.
        const std::string_view name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(extra.begin(), extra.end(),
                                          [name](const EnvironmentEntry &e) { return e.name == name; });
        // Inherited entries that `extra` names are dropped here, so the value appended below is
        // not shadowed by an older one.
        if (!replaced)
            environment.emplace_back(text);
    }
    for (const EnvironmentEntry &entry : extra)
        environment.push_back(entry.name + '=' + entry.value);
    return environment;
}

std::optional<LaunchFailure> startEncoder(Launcher &launcher, std::string_view typedText,
                                          std::span<const EnvironmentEntry> extraEnvironment)
{
    try {
        return launcher.start(encoderCommandLine(typedText), extraEnvironment);
    } catch (const std::bad_alloc &) {
        return systemFailure(outOfMemoryCode());
    } catch (const std::length_error &) {
        return systemFailure(commandLineTooLongCode());
    }
}

} // namespace zelvane
