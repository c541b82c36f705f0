// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The Windows launch layer, end to end: for a table of typed texts, the test
// encoder must receive exactly "TAVIK.EXE " and the text, shown normally, and
// none of this program's handles, inheritable or not; with no encoder to be
// found, the failure's number and text. Prints what it saw.
//   launch_check
//   launch_check language
//     run where the user's language is not English: the failure's
//     description is still the English one.

#include "check.h"
#include "launch.h"
#include "process_basics.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

using check::folderOf;

namespace {

std::wstring systemText(DWORD number, LANGID language)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS
                                            | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                        nullptr, number, language, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}

// The description is English whatever the user's language: English is
// looked up first, the user's language only where the system has no English.
int language()
{
    const std::wstring english = systemText(ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    const std::wstring users = systemText(ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT));
    check::that(!english.empty() && !users.empty() && users != english,
                "the user's language here is not English: " + check::show(users) + ", language "
                    + std::to_string(GetUserDefaultUILanguage()));
    const std::string description = zelvane::systemErrorDescription(ERROR_FILE_NOT_FOUND);
    check::that(description == zelvane::toUtf8(english), "the description is English: " + description);
    return check::summary();
}

// Whether `text` holds `word`, whatever the case of either.
bool mentions(const std::string &text, const std::string &word)
{
    const auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    return lower(text).find(lower(word)) != std::string::npos;
}

// Fails on the way to the system as a library would: out of memory, or a
// text longer than a string can hold.
class Throwing final : public zelvane::Launcher
{
public:
    explicit Throwing(bool memory)
        : memory_(memory)
    {
    }
    std::optional<zelvane::LaunchFailure> start(std::string_view, std::span<const zelvane::EnvironmentEntry>) override
    {
        if (memory_)
            throw std::bad_alloc();
        throw std::length_error("too long");
    }

private:
    bool memory_;
};

// Running out of memory and a command line past the system's limit (32767
// characters with the terminating NUL) are told with the system's own
// numbers and texts; a line just within the limit starts.
void limits(zelvane::Launcher &launcher, const std::wstring &record)
{
    constexpr std::size_t limit = 32767;
    const std::size_t prefix = std::string("TAVIK.EXE ").size();
    Throwing outOfMemory(true), tooLong(false);
    const struct
    {
        const char *name;
        zelvane::Launcher &launcher;
        std::string typed;
        DWORD number;
        const char *word; // in the description
    } cases[] = {
        {"out of memory", outOfMemory, "notes.txt", ERROR_NOT_ENOUGH_MEMORY, "memory"},
        {"a text longer than a string holds", tooLong, "notes.txt", ERROR_FILENAME_EXCED_RANGE, "too long"},
        {"a command line one past the limit", launcher, std::string(limit - prefix, 'a'), ERROR_FILENAME_EXCED_RANGE,
         "too long"},
        {"a command line far past the limit", launcher, std::string(3 * limit, 'a'), ERROR_FILENAME_EXCED_RANGE,
         "too long"},
    };
    for (const auto &c : cases) {
        const auto failure = zelvane::startEncoder(c.launcher, c.typed);
        check::that(failure && failure->systemCode == static_cast<int>(c.number)
                        && mentions(failure->description, c.word),
                    std::string(c.name) + ": expected error " + std::to_string(c.number) + " about \"" + c.word
                        + "\", got " + (failure ? zelvane::errorReportText(*failure) : std::string("a start")));
    }

    DeleteFileW(record.c_str());
    const std::string longest(limit - 1 - prefix, 'a');
    if (const auto failure = zelvane::startEncoder(launcher, longest)) {
        check::that(false, "the longest command line: " + zelvane::errorReportText(*failure));
    } else {
        std::string content;
        check::waitFor([&] { return !(content = check::readFile(record)).empty(); });
        check::that(content.substr(0, content.find('\n')) == "TAVIK.EXE " + longest,
                    "the longest command line (" + std::to_string(limit - 1)
                        + " characters) reaches the encoder whole");
    }
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc == 2 && std::wstring(argv[1]) == L"language")
        return language();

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
        auto failure = zelvane::startEncoder(*launcher, c.typed);
        // Wine, heavily loaded, was seen to fail a start with
        // ERROR_INTERNAL_ERROR (1359) that the next attempt makes.
        for (int again = 0; failure && failure->systemCode == ERROR_INTERNAL_ERROR && again < 2; ++again) {
            std::printf("note: %s: the start failed (error 1359); started again\n", c.name);
            failure = zelvane::startEncoder(*launcher, c.typed);
        }
        if (failure) {
            check::that(false, std::string(c.name) + ": " + zelvane::errorReportText(*failure));
            continue;
        }
        std::string content;
        check::waitFor([&] { return !(content = check::readFile(record)).empty(); });
        const std::size_t newline = content.find('\n');
        const std::string received = content.substr(0, newline);
        const std::string show = newline == std::string::npos ? "" : content.substr(newline + 1, 4);
        const std::string expected = "TAVIK.EXE " + c.typed;
        check::that(received == expected, std::string(c.name) + ": received [" + received + "]");
        check::that(show == "1 1\n",
                    std::string(c.name) + ": shown normally (flags and show state: " + show.substr(0, 3) + ")");
    }

    // Nothing of a started encoder is held here: once it has ended, no handle
    // keeps its process in being, and the system lets go of its number. Each
    // start is checked, so that handles kept one by one do not pile up.
    for (int start = 1; start <= 3; ++start) {
        DeleteFileW(record.c_str());
        const std::string what = "start " + std::to_string(start);
        if (const auto failure = zelvane::startEncoder(*launcher, "notes.txt")) {
            check::that(false, what + ": " + zelvane::errorReportText(*failure));
            continue;
        }
        std::string content;
        check::waitFor([&] { return (content = check::readFile(record)).find("process ") != std::string::npos; });
        const std::size_t at = content.find("process ");
        const DWORD id = at == std::string::npos ? 0 : std::stoul(content.substr(at + 8));
        const auto gone = [id] {
            const HANDLE opened = OpenProcess(SYNCHRONIZE, FALSE, id);
            if (opened)
                CloseHandle(opened);
            return opened == nullptr;
        };
        check::that(id != 0 && check::waitFor(gone, 30),
                    what + ": once the encoder (process " + std::to_string(id) + ") has ended, nothing here holds it");
    }

    // A file named TAVIK.EXE that is no program: the system's description
    // names the program where its text has a place for it ("%1").
    const std::wstring notAProgram = std::wstring(temp) + L"zelvane-launch-not-a-program";
    CreateDirectoryW(notAProgram.c_str(), nullptr);
    check::writeFile(notAProgram + L"\\TAVIK.EXE", "this is a text, not a program\r\n");
    SetEnvironmentVariableW(L"PATH", (notAProgram + L";" + oldPath).c_str());
    if (const auto failure = zelvane::startEncoder(*launcher, "notes.txt")) {
        const std::string &text = failure->description;
        check::that(failure->systemCode == ERROR_BAD_EXE_FORMAT && text.find('%') == std::string::npos
                        && text.find("TAVIK.EXE") != std::string::npos,
                    "not a program: " + zelvane::errorReportText(*failure));
    } else {
        check::that(false, "not a program: started");
    }
    SetEnvironmentVariableW(L"PATH", (encoderFolder + L";" + oldPath).c_str());
    DeleteFileW((notAProgram + L"\\TAVIK.EXE").c_str());
    RemoveDirectoryW(notAProgram.c_str());

    // An inheritable handle of ours, as a library might leave one, stays here.
    const std::wstring probe = std::wstring(temp) + L"zelvane-launch-probe.txt";
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    const HANDLE held = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, &inheritable, CREATE_ALWAYS,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (check::that(held != INVALID_HANDLE_VALUE, "an inheritable handle of ours")) {
        const std::wstring number = std::to_wstring(reinterpret_cast<std::uintptr_t>(held));
        SetEnvironmentVariableW(L"ZELVANE_FAKE_PROBE", number.c_str());
        DeleteFileW(record.c_str());
        const auto failure = zelvane::startEncoder(*launcher, "notes.txt");
        std::string content;
        if (check::that(!failure, "an inheritable handle: started")) {
            check::waitFor([&] { return !(content = check::readFile(record)).empty(); });
            const std::string expected = "handle " + zelvane::toUtf8(number) + ": none\n";
            check::that(content.size() >= expected.size()
                            && content.compare(content.size() - expected.size(), expected.size(), expected) == 0,
                        "an inheritable handle does not reach the encoder: "
                            + content.substr(content.rfind('\n', content.size() - 2) + 1));
        }
        SetEnvironmentVariableW(L"ZELVANE_FAKE_PROBE", nullptr);
        CloseHandle(held);
    }

    limits(*launcher, record);

    // No encoder anywhere on the search: not on PATH, not in the current
    // folder (the system also looks beside the program itself, and there is
    // none beside this one).
    SetEnvironmentVariableW(L"PATH", L"C:\\nonexistent");
    SetCurrentDirectoryW(temp);
    const auto failure = zelvane::startEncoder(*launcher, "notes.txt");
    check::that(failure.has_value() && failure->systemCode == ERROR_FILE_NOT_FOUND,
                "no encoder: " + (failure ? zelvane::errorReportText(*failure) : std::string("started")));
    if (failure) {
        const std::string &text = failure->description;
        check::that(!text.empty() && text.back() != '\n' && text.back() != '\r' && text.back() != ' ',
                    "no encoder: the description is one line without a trailing break");
    }
    const auto nul = zelvane::startEncoder(*launcher, std::string("a\0b", 3));
    check::that(nul.has_value() && nul->systemCode == ERROR_INVALID_PARAMETER,
                "NUL in the text: " + (nul ? zelvane::errorReportText(*nul) : std::string("started")));

    return check::summary();
}
