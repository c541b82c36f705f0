// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The Windows launch layer, end to end: for a table of typed texts, the test
// encoder must receive exactly "TAVIK.EXE " and the text, shown normally; with
// no encoder to be found, the failure's number and text. Prints what it saw.

#include "check.h"
#include "launch.h"

#include <string>

using check::folderOf;

int wmain()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring encoderFolder = folderOf(folderOf(self)) + L"\\encoder-bin";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring record = std::wstring(temp) + L"zelvane-launch-record.txt";
    SetEnvironmentVariableW(L"ZELVANE_FAKE_RECORD", record.c_str());
    wchar_t oldPath[32767];
    GetEnvironmentVariableW(L"PATH", oldPath, 32767);
    SetEnvironmentVariableW(L"PATH", (encoderFolder + L";" + oldPath).c_str());

    const auto launcher = zelvane::makeSystemLauncher();
    const struct
    {
        const char *name;
        std::string typed;
    } cases[] = {
        {"empty", ""},
        {"plain name", "notes.txt"},
        {"blanks before, inside and after", "  my  file .txt "},
        {"quotes", "\"my file.txt\" 'x' \\\"y\\\""},
        {"non-ASCII",
         "\xC3\x9C"
         "bung \xE6\x97\xA5\xE6\x9C\xAC.txt"},
        {"cmd.exe metacharacters", "a&b|c>d^e %PATH% (x)"},
    };
    for (const auto &c : cases) {
        DeleteFileW(record.c_str());
        const auto failure = zelvane::startEncoder(*launcher, c.typed);
        if (failure) {
            check::that(false, std::string(c.name) + ": " + zelvane::errorReportText(*failure));
            continue;
        }
        std::string content;
        check::waitFor([&] { return !(content = check::readFile(record)).empty(); });
        const std::size_t newline = content.find('\n');
        const std::string received = content.substr(0, newline);
        const std::string show = newline == std::string::npos ? "" : content.substr(newline + 1);
        const std::string expected = "TAVIK.EXE " + c.typed;
        check::that(received == expected, std::string(c.name) + ": received [" + received + "]");
        check::that(show == "1 1\n",
                    std::string(c.name) + ": shown normally (flags and show state: " + show.substr(0, 3) + ")");
    }

    // No encoder anywhere on the search: not on PATH, not in the current
    // folder (the system also looks beside the program itself, and there is
    // none beside this one).
    SetEnvironmentVariableW(L"PATH", L"C:\\nonexistent");
    SetCurrentDirectoryW(temp);
    const auto failure = zelvane::startEncoder(*launcher, "notes.txt");
    check::that(failure.has_value() && failure->number == ERROR_FILE_NOT_FOUND,
                "no encoder: " + (failure ? zelvane::errorReportText(*failure) : std::string("started")));
    if (failure) {
        const std::string &text = failure->description;
        check::that(!text.empty() && text.back() != '\n' && text.back() != '\r' && text.back() != ' ',
                    "no encoder: the description is one line without a trailing break");
    }
    const auto nul = zelvane::startEncoder(*launcher, std::string("a\0b", 3));
    check::that(nul.has_value() && nul->number == ERROR_INVALID_PARAMETER,
                "NUL in the text: " + (nul ? zelvane::errorReportText(*nul) : std::string("started")));

    return check::summary();
}
