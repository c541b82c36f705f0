// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "launch.h"

#include <cerrno>
#include <new>
#include <stdexcept>

namespace zelvane {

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
        words.emplace_back(commandLine.substr(pos, end - pos));
        pos = commandLine.find_first_not_of(blanks, end);
    }
    return words;
}

std::string errorReportText(const LaunchFailure &failure)
{
    return "Error: " + std::to_string(failure.number) + " Description: " + failure.description;
}

LaunchFailure systemFailure(int number)
{
    return {number, systemErrorDescription(number)};
}

std::optional<LaunchFailure> startEncoder(Launcher &launcher, std::string_view typedText)
{
    try {
        return launcher.start(encoderCommandLine(typedText));
    } catch (const std::bad_alloc &) {
        return systemFailure(ENOMEM);
    } catch (const std::length_error &) {
        return systemFailure(E2BIG);
    }
}

} // namespace zelvane
