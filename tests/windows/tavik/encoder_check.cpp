// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// TAVIK.EXE for Windows, as Zelvane starts it: the file name read from the
// command line, then for a table of cases the real program started on
// "TAVIK.EXE <name>" in a folder of its own, its window found, read and closed
// as a user would, its exit code, the output byte for byte, and that nothing
// but the input and the output is left in the folder.
//   encoder_check PATH-OF-TAVIK.EXE [FIFO]
// FIFO is an empty Unix FIFO as Wine names it, for an input of no known size.

#include "check.h"
#include "encode_file.h"
#include "expected_layouts.h"
#include "result_window_description.h"
#include "tavik_resources.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <ranges>
#include <set>
#include <string>
#include <vector>

using check::listFolder;
using check::readFile;
using check::removeTree;
using check::show;
using check::textOf;
using check::waitFor;
using check::writeFile;
using zelvane::toUtf8;

namespace {

constexpr DWORD deadlineMs = 30000;

void fileNames()
{
    const struct
    {
        const char *name;
        const wchar_t *commandLine;
        const wchar_t *fileName;
    } cases[] = {
        {"plain name", L"TAVIK.EXE notes.txt", L"notes.txt"},
        {"blanks kept but the one after the program", L"TAVIK.EXE   my  file .txt ", L"  my  file .txt "},
        {"a tab after the program", L"TAVIK.EXE\tnotes.txt", L"notes.txt"},
        {"quoted program path", L"\"C:\\Program Files\\Zelvane\\TAVIK.EXE\" my file.txt", L"my file.txt"},
        {"one pair of quotes removed", L"TAVIK.EXE \"my file.txt\"", L"my file.txt"},
        {"only the outer pair", L"TAVIK.EXE \"a\" \"b\"", L"a\" \"b"},
        {"a quote alone stays", L"TAVIK.EXE \"", L"\""},
        {"quotes inside stay", L"TAVIK.EXE say \"hi\".txt", L"say \"hi\".txt"},
        {"non-ASCII", L"TAVIK.EXE \u00DCber \u65E5\u672C \U0001F600.txt", L"\u00DCber \u65E5\u672C \U0001F600.txt"},
        {"no name", L"TAVIK.EXE", L""},
        {"only the blank", L"TAVIK.EXE ", L""},
        {"empty quotes", L"TAVIK.EXE \"\"", L""},
    };
    for (const auto &c : cases) {
        const std::wstring got = tavik::fileNameFromCommandLine(c.commandLine);
        check::that(got == c.fileName, std::string("file name, ") + c.name + ": " + show(got));
    }
}

// Files and folders.

std::wstring temporaryRoot()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"zelvane-tavik-check-" + std::to_wstring(GetCurrentProcessId());
}

// The program's window.

struct Search
{
    DWORD process;
    HWND found;
};

HWND windowOf(DWORD process)
{
    Search search = {process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto *s = reinterpret_cast<Search *>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->process && IsWindowVisible(window)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits for the process to end, or ends it with 99; its exit code, and
// whether it ended by itself. The handles are closed.
bool waitForEnd(PROCESS_INFORMATION &process, DWORD &code)
{
    const bool ended = WaitForSingleObject(process.hProcess, deadlineMs) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended;
}

void pressKey(WORD key)
{
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// Alt held while the key is pressed, as an access key is typed.
void pressAltKey(WORD key)
{
    INPUT input[4] = {};
    for (INPUT &one : input)
        one.type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[3].ki.wVk = VK_MENU;
    input[1].ki.wVk = input[2].ki.wVk = key;
    input[2].ki.dwFlags = input[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, input, sizeof(INPUT));
}

// The cases.

enum class Input { Text, Missing, Folder, LockedPart };
enum class Older { None, Writable, ReadOnly, Held };
enum class Outcome { Encoded, Failed, NoName };
enum class Closing { Enter, Escape, CloseBox, CloseButton, AccessKey };

// The heading the expected layouts give for a state of the work ("encoding",
// "encoded", "failed", "noname") and a file's shown name, and what it starts
// with whatever the file.
std::wstring expectedHeading(const char *state, const std::wstring &shownName = {})
{
    return zelvane::toWide(zelvane::test::expectedHeading(state, toUtf8(shownName)));
}

std::wstring expectedHeadingStart(const char *state)
{
    return zelvane::toWide(zelvane::test::expectedHeadingStart(state));
}

const char *stateOf(Outcome outcome)
{
    return outcome == Outcome::Encoded ? "encoded" : outcome == Outcome::Failed ? "failed" : "noname";
}

const std::string text = "Hello, World!\r\nSOS \xC3\xA9 #\r\n73 de \xC3\x9C"
                         "ber\n";
const std::string morse = ".... . .-.. .-.. --- --..-- / .-- --- .-. .-.. -.. -.-.--\n"
                          "... --- ... / ..-..\n"
                          "--... ...-- / -.. . / -... . .-.\n";
const std::string olderOutput = "an older output\n";

struct Case
{
    const char *name;
    std::wstring typed; // the text after "TAVIK.EXE "
    Input input;
    Older older;
    Outcome outcome;
    const char *summary; // a piece of the summary's text
    Closing closing;
    const char *wineDiffers = nullptr; // why Wine cannot show this, where it cannot
    const wchar_t *shownAs = nullptr;  // the name as the window shows it, where it is not as typed
    std::wstring onDisk = {};          // the input's name in the folder, where it is not the typed one
};

// A file name of `length` characters that ends in ".txt".
std::wstring longName(std::size_t length)
{
    return std::wstring(length - 4, L'L') + L".txt";
}

// A folder's name that makes a path in it longer than MAX_PATH.
std::wstring deepFolder()
{
    return std::wstring(230, L'f');
}

// Wine's ntdll exports its version; Windows' does not.
bool underWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

void run(const std::wstring &tavik, const std::wstring &folder, const Case &c)
{
    const std::string name = c.name;
    if (c.wineDiffers && underWine()) {
        std::printf("SKIP: %s: %s\n", c.name, c.wineDiffers);
        return;
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring fileName = c.typed.size() >= 2 && c.typed.front() == L'"' ? c.typed.substr(1, c.typed.size() - 2)
                                                                                 : c.typed;
    // The files as they are named in the folder: taken literally, so that a
    // device's name is a file's, and blanks and dots at the end stay.
    const std::wstring inputPath = L"\\\\?\\" + folder + L"\\" + (c.onDisk.empty() ? fileName : c.onDisk);
    const std::wstring outputPath = inputPath + L".morse";
    const std::wstring inputFolder = inputPath.substr(0, inputPath.find_last_of(L'\\'));
    CreateDirectoryW(inputFolder.c_str(), nullptr);
    std::set<std::wstring> expectedFiles;
    HANDLE locked = INVALID_HANDLE_VALUE;
    switch (c.input) {
    case Input::Text:
        writeFile(inputPath, text);
        break;
    case Input::Missing:
        break;
    case Input::Folder:
        CreateDirectoryW(inputPath.c_str(), nullptr);
        break;
    case Input::LockedPart: {
        // Large enough that the first pieces are read and written before the
        // locked range fails the read.
        writeFile(inputPath, std::string(3 << 20, 'e'));
        locked = CreateFileW(inputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        OVERLAPPED at = {};
        at.Offset = 2 << 20;
        check::that(LockFileEx(locked, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1 << 20, 0, &at),
                    name + ": the input's last part is locked");
        break;
    }
    }
    if (c.older != Older::None) {
        writeFile(outputPath, olderOutput);
        if (c.older == Older::ReadOnly)
            SetFileAttributesW(outputPath.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    // Open elsewhere, without leave to delete or replace it.
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.older == Older::Held)
        held = CreateFileW(outputPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const std::set<std::wstring> before = listFolder(inputFolder);

    // As Zelvane starts it: the name as typed after "TAVIK.EXE ".
    std::wstring commandLine = L"TAVIK.EXE " + c.typed;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    const bool started = CreateProcessW(tavik.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        folder.c_str(), &startup, &process);
    const DWORD startError = GetLastError();
    if (!check::that(started, name + ": started" + (started ? "" : ", error " + std::to_string(startError)))) {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        return;
    }
    HWND window = nullptr;
    std::wstring headingText;
    const bool shown = waitFor([&] {
        window = windowOf(process.dwProcessId);
        if (!window)
            return false;
        headingText = textOf(GetDlgItem(window, IDC_HEADING));
        for (const Outcome outcome : {Outcome::Encoded, Outcome::Failed, Outcome::NoName}) {
            if (headingText.starts_with(expectedHeadingStart(stateOf(outcome))))
                return true;
        }
        return false;
    });
    if (check::that(shown, name + ": its window shows a result " + show(headingText))) {
        const std::wstring shownName = c.shownAs ? c.shownAs : fileName.substr(fileName.find_last_of(L"\\/") + 1);
        check::that(headingText == expectedHeading(stateOf(c.outcome), shownName),
                    name + ": heading " + show(headingText));
        const std::wstring title = textOf(window);
        const std::wstring program = zelvane::toWide(zelvane::test::expectedPart("ResultWindow").caption);
        check::that(title == (c.outcome == Outcome::NoName ? program : program + L" - " + shownName),
                    name + ": title " + show(title));
        const std::wstring summary = textOf(GetDlgItem(window, IDC_SUMMARY));
        check::that(toUtf8(summary).find(c.summary) != std::string::npos, name + ": summary " + show(summary));

        const std::wstring close = textOf(GetDlgItem(window, IDOK));
        const std::wstring expectedClose = zelvane::toWide(
            zelvane::test::expectedPart("ResultWindow", "close").caption);
        check::that(close == expectedClose, name + ": Close, with C its access key: " + show(close));

        // Laid out as its description says, in the dialog's units: the
        // heading at the top inside the margin, Close at the bottom right.
        // MapDialogRect reads only the caller's own dialogs: the units are
        // found as those that give every place, if any do.
        namespace described = tavik::description;
        const described::Layout &d = described::layout;
        const auto placeOf = [&](HWND control) {
            RECT r = {};
            GetWindowRect(control, &r);
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&r), 2);
            return r;
        };
        RECT client = {}, heading = {}, closeAt = {};
        const auto fits = [&](described::DialogBase base) {
            const auto across = [&](int units) { return described::across(units, base); };
            const auto down = [&](int units) { return described::down(units, base); };
            return client.right == across(d.width) && heading.left == across(d.margin) && heading.top == down(d.margin)
                && heading.right == across(d.width - d.margin) && heading.bottom == down(d.margin + d.headingHeight)
                && closeAt.left == across(d.width - d.margin - d.closeWidth)
                && closeAt.right == across(d.width - d.margin)
                && std::ranges::any_of(std::views::iota(0, 2000), [&](int top) {
                       // Close's top in units, the margin under it.
                       return closeAt.top == down(top) && closeAt.bottom == down(top + d.closeHeight)
                           && client.bottom == down(top + d.closeHeight + d.margin);
                   });
        };
        // Laid out once the result is in (right after its heading).
        const bool laidOut = waitFor([&] {
            GetClientRect(window, &client);
            heading = placeOf(GetDlgItem(window, IDC_HEADING));
            closeAt = placeOf(GetDlgItem(window, IDOK));
            for (int letter = 1; letter <= 64; ++letter) {
                for (int line = 1; line <= 128; ++line) {
                    if (fits({letter, line}))
                        return true;
                }
            }
            return false;
        });
        const auto corners = [](const RECT &r) {
            return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + ","
                + std::to_string(r.bottom);
        };
        check::that(laidOut,
                    name + ": laid out as described in some dialog units: client " + corners(client) + ", heading "
                        + corners(heading) + ", Close " + corners(closeAt));

        // In front, with the focus on Close.
        GUITHREADINFO gui = {};
        gui.cbSize = sizeof gui;
        const bool focus = waitFor([&] {
            return GetForegroundWindow() == window && GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui)
                && gui.hwndFocus == GetDlgItem(window, IDOK);
        });
        check::that(focus, name + ": in front, the focus on Close");

        switch (c.closing) {
        case Closing::Enter:
            pressKey(VK_RETURN);
            break;
        case Closing::Escape:
            pressKey(VK_ESCAPE);
            break;
        case Closing::CloseBox:
            PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Closing::CloseButton:
            PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
            break;
        case Closing::AccessKey:
            pressAltKey('C');
            break;
        }
    }
    DWORD code = 99;
    const bool ended = waitForEnd(process, code);
    const DWORD expectedCode = c.outcome == Outcome::Encoded ? 0 : 1;
    check::that(ended && code == expectedCode, name + ": closed, exit code " + std::to_string(code));
    if (locked != INVALID_HANDLE_VALUE)
        CloseHandle(locked);
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);

    bool exists = false;
    const std::string output = readFile(outputPath, &exists);
    std::set<std::wstring> expected = before;
    if (c.outcome == Outcome::Encoded) {
        check::that(output == morse, name + ": the output byte for byte");
        expected.insert(outputPath.substr(outputPath.find_last_of(L'\\') + 1));
    } else if (c.older != Older::None) {
        check::that(output == olderOutput, name + ": the older output is untouched");
    } else {
        check::that(!exists, name + ": no output");
    }
    const std::set<std::wstring> after = listFolder(inputFolder);
    std::wstring listing;
    for (const std::wstring &file : after)
        listing += L" " + file;
    check::that(after == expected, name + ": nothing else left in the folder:" + toUtf8(listing));
}

// Its window closed, or the process ended, while it works: whenever that
// falls, the encoding is either cancelled (exit code 1, no output) or complete
// (the whole output), and no temporary is left: an ended process's temporary
// is deleted by the system, as it was marked to be. The mark comes in the
// call after the one that makes the file (the system has no way to make a
// file marked and still keep it at the end), so the process is ended once
// the temporary has data in it; the window is closed as soon as it is there.
enum class Stop { CloseWindow, EndProcess };

void stoppedWhileWorking(const std::wstring &tavik, const std::wstring &folder, Stop stop)
{
    const std::string name = stop == Stop::CloseWindow ? "closed while working" : "ended while working";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::size_t size = 32 << 20;
    writeFile(folder + L"\\large.txt", std::string(size, 'e'));
    std::wstring commandLine = L"TAVIK.EXE large.txt";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!check::that(CreateProcessW(tavik.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    folder.c_str(), &startup, &process),
                     name + ": started"))
        return;
    HWND window = nullptr;
    check::that(waitFor([&] { return (window = windowOf(process.dwProcessId)) != nullptr; }),
                name + ": its window is shown");
    const auto temporaryThere = [&] {
        for (const std::wstring &file : listFolder(folder)) {
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (file != L"large.txt"
                && (stop == Stop::CloseWindow
                    || (GetFileAttributesExW((folder + L"\\" + file).c_str(), GetFileExInfoStandard, &data)
                        && (data.nFileSizeLow || data.nFileSizeHigh))))
                return true;
        }
        return false;
    };
    waitFor([&] {
        return temporaryThere() || textOf(GetDlgItem(window, IDC_HEADING)).starts_with(expectedHeadingStart("encoded"));
    });
    constexpr DWORD endedCode = 77;
    if (stop == Stop::CloseWindow)
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    else
        TerminateProcess(process.hProcess, endedCode);
    DWORD code = 99;
    const bool ended = waitForEnd(process, code);
    bool exists = false;
    const std::string output = readFile(folder + L"\\large.txt.morse", &exists);
    const DWORD stoppedCode = stop == Stop::CloseWindow ? 1 : endedCode;
    const bool cancelledCleanly = code == stoppedCode && !exists;
    const bool completed = (code == 0 || code == stoppedCode) && output.size() == size * 2 - 1;
    check::that(ended && (cancelledCleanly || completed),
                name + ": "
                    + (completed              ? "completed"
                           : cancelledCleanly ? "cancelled"
                                              : "neither")
                    + ", exit code " + std::to_string(code) + ", output of " + std::to_string(output.size())
                    + " bytes");
    // The system closes an ended process's handles as it goes.
    const std::size_t expected = exists ? 2u : 1u;
    check::that(waitFor([&] { return listFolder(folder).size() == expected; }), name + ": no temporary left");
}

// Its window closed while a read waits on an input that never answers: the
// program ends at once, with exit code 1 and no output or temporary left.
// Under Wine a Unix FIFO that the test prefix holds (see wine_prefix) is
// such an input: its read cannot be cut short, as a serial port's cannot.
void neverAnswers(const std::wstring &tavik, const std::wstring &folder)
{
    const std::string name = "closed while a read waits";
    wchar_t drive[MAX_PATH] = {};
    GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
    const std::wstring input = std::wstring(drive) + L"\\never-answers";
    // The writer's end, held open here and never written to; opened for
    // reading too, so that opening it does not wait for a reader.
    const HANDLE writer = CreateFileW(input.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (writer == INVALID_HANDLE_VALUE && !underWine()) {
        std::printf("SKIP: %s: no input that never answers here\n", name.c_str());
        return;
    }
    if (!check::that(writer != INVALID_HANDLE_VALUE && GetFileType(writer) == FILE_TYPE_PIPE,
                     name + ": the prefix's FIFO " + toUtf8(input))) {
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        return;
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring commandLine = L"TAVIK.EXE " + input;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!check::that(CreateProcessW(tavik.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    folder.c_str(), &startup, &process),
                     name + ": started")) {
        CloseHandle(writer);
        return;
    }
    HWND window = nullptr;
    std::wstring heading;
    const bool working = waitFor([&] {
        window = windowOf(process.dwProcessId);
        return window
            && (heading = textOf(GetDlgItem(window, IDC_HEADING))).starts_with(expectedHeadingStart("encoding"));
    });
    check::that(working, name + ": its window says " + show(heading));
    // The output's temporary, beside the input, is made before the first read.
    const auto temporaries = [&] {
        std::size_t count = 0;
        for (const std::wstring &file : listFolder(drive))
            count += file.rfind(L"~never-answers", 0) == 0;
        return count;
    };
    waitFor([&] { return temporaries() > 0; }, 10);
    const ULONGLONG closedAt = GetTickCount64();
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    DWORD code = 99;
    const bool ended = waitForEnd(process, code);
    const ULONGLONG took = GetTickCount64() - closedAt;
    check::that(ended && code == 1,
                name + ": ended " + std::to_string(took) + " ms after the close, exit code " + std::to_string(code));
    check::that(waitFor([&] { return temporaries() == 0; }), name + ": no temporary left");
    check::that(listFolder(folder).empty(), name + ": nothing written beside it");
    CloseHandle(writer);
}

// A character device under a name that is no device's: refused, as the
// device names are. Under Wine the test prefix links one to /dev/null (see
// wine_prefix).
void characterDevice()
{
    const std::string name = "a character device";
    wchar_t drive[MAX_PATH] = {};
    GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
    const std::wstring device = std::wstring(drive) + L"\\null-device";
    if (!check::exists(device) && !underWine()) {
        std::printf("SKIP: %s: none here\n", name.c_str());
        return;
    }
    const tavik::FileResult result = tavik::encodeFile(device);
    std::string expected = toUtf8(device);
    expected.insert(expected.begin(), '"');
    expected += "\" is a device, not a text file";
    check::that(!result.ok && result.error == expected, name + ": " + result.error);
    check::that(!check::exists(device + L".morse"), name + ": no output");
}

// A name that is a link to a file in another folder: the output goes beside
// the name, in the folder the user named, and an output beside the link's
// target stays as it was. Under Wine the test prefix holds such a link (see
// wine_prefix); elsewhere one is made where the system allows it.
void linkedInput()
{
    const std::string name = "a link to a file elsewhere";
    wchar_t drive[MAX_PATH] = {};
    GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
    const std::wstring mine = std::wstring(drive) + L"\\mine", shared = std::wstring(drive) + L"\\shared";
    const std::wstring link = mine + L"\\link.txt", target = shared + L"\\target.txt";
    if (!underWine()) {
        CreateDirectoryW(mine.c_str(), nullptr);
        CreateDirectoryW(shared.c_str(), nullptr);
        if (!check::exists(link)
            && !CreateSymbolicLinkW(link.c_str(), L"..\\shared\\target.txt",
                                    SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
            std::printf("SKIP: %s: no link can be made here\n", name.c_str());
            return;
        }
    }
    writeFile(target, text);
    writeFile(target + L".morse", olderOutput);
    DeleteFileW((link + L".morse").c_str());
    const tavik::FileResult result = tavik::encodeFile(link);
    check::that(result.ok && result.outputPath == toUtf8(link) + ".morse",
                name + ": written to " + result.outputPath + " " + result.error);
    check::that(readFile(link + L".morse") == morse, name + ": the output beside the link, byte for byte");
    check::that(readFile(target + L".morse") == olderOutput,
                name + ": the output beside the link's target is untouched");
    check::that(listFolder(mine) == std::set<std::wstring>{L"link.txt", L"link.txt.morse"}
                    && listFolder(shared) == std::set<std::wstring>{L"target.txt", L"target.txt.morse"},
                name + ": nothing else left in either folder");
    DeleteFileW((link + L".morse").c_str());
    DeleteFileW((target + L".morse").c_str());
    DeleteFileW(target.c_str());
}

// Cancelled (its window closed while it works), the file layer removes the
// temporary it had made and leaves an older output as it was.
void cancelled(const std::wstring &folder)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring input = folder + L"\\big \u00FC.txt";
    writeFile(input, std::string(1 << 20, 'e'));
    writeFile(input + L".morse", olderOutput);
    tavik::Progress progress;
    progress.cancel = true;
    const tavik::FileResult result = tavik::encodeFile(input, &progress);
    check::that(!result.ok && result.error == "cancelled", "cancelled: " + result.error);
    check::that(readFile(input + L".morse") == olderOutput, "cancelled: the older output is untouched");
    check::that(listFolder(folder) == std::set<std::wstring>{L"big \u00FC.txt", L"big \u00FC.txt.morse"},
                "cancelled: no temporary left");
}

// Read from a pipe, whose size is not known, the window shows how much has
// been read so far, and follows it. Windows' own pipes and devices lie where
// no output can be written beside them; a Unix FIFO seen through Wine is an
// input of no known size in an ordinary folder.
void amountReadFromAPipe(const std::wstring &tavik, const std::wstring &fifo)
{
    const std::string name = "a pipe";
    std::wstring commandLine = L"TAVIK.EXE " + fifo;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!check::that(CreateProcessW(tavik.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                    &startup, &process),
                     name + ": started"))
        return;
    // Opened for writing once the encoder has opened it for reading.
    HANDLE writer = CreateFileW(fifo.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    check::that(writer != INVALID_HANDLE_VALUE, name + ": opened for writing");
    const auto send = [&](const std::string &data) {
        DWORD written = 0;
        return WriteFile(writer, data.data(), DWORD(data.size()), &written, nullptr) && written == data.size();
    };
    HWND window = nullptr;
    check::that(waitFor([&] { return (window = windowOf(process.dwProcessId)) != nullptr; }),
                name + ": its window is shown");
    const auto summaryIs = [&](const std::wstring &expected) {
        return waitFor([&] { return textOf(GetDlgItem(window, IDC_SUMMARY)) == expected; }, 30);
    };
    if (writer != INVALID_HANDLE_VALUE && window) {
        bool shown = send(std::string(5000, 'e')) && summaryIs(L"Read 5,000 bytes (5.0 kB) so far");
        check::that(shown, name + ": shows the amount read " + show(textOf(GetDlgItem(window, IDC_SUMMARY))));
        shown = send(" sos\n") && summaryIs(L"Read 5,005 bytes (5.0 kB) so far");
        check::that(shown, name + ": follows the amount read " + show(textOf(GetDlgItem(window, IDC_SUMMARY))));
    }
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    const std::wstring encoded = expectedHeadingStart("encoded");
    std::wstring heading;
    const bool done = waitFor([&] {
        heading = textOf(GetDlgItem(window, IDC_HEADING));
        return heading.starts_with(encoded);
    });
    check::that(done, name + ": encoded when the pipe ends " + show(heading));
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    DWORD code = 99;
    const bool ended = waitForEnd(process, code);
    check::that(ended && code == 0, name + ": closed, exit code " + std::to_string(code));
    const std::string output = readFile(fifo + L".morse");
    check::that(output.size() == 5000 * 2 - 1 + std::string(" / ... --- ...\n").size(),
                name + ": the whole output, " + std::to_string(output.size()) + " bytes");
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: encoder_check PATH-OF-TAVIK.EXE [FIFO]\n");
        return 2;
    }
    fileNames();

    const std::wstring tavik = argv[1];
    const std::wstring nonAscii = L"my  file  \u00DCn\u00EFc\u00F6d\u00E9 \u65E5\u672C \U0001F600.txt";
    const Case cases[] = {
        {"blanks and non-ASCII", nonAscii, Input::Text, Older::None, Outcome::Encoded, "3 lines, ", Closing::Enter},
        {"quoted, an older output replaced", L"\"my notes.txt\"", Input::Text, Older::Writable, Outcome::Encoded,
         "without a Morse code", Closing::AccessKey},
        {"missing file", L"no such file.txt", Input::Missing, Older::None, Outcome::Failed, "cannot read",
         Closing::CloseBox},
        {"a folder", L"a folder", Input::Folder, Older::None, Outcome::Failed, "is a folder", Closing::CloseButton},
        {"read-only older output", L"kept.txt", Input::Text, Older::ReadOnly, Outcome::Failed, "cannot write",
         Closing::Enter, "Wine's MoveFileExW replaces a read-only file"},
        {"older output held open", L"held.txt", Input::Text, Older::Held, Outcome::Failed, "cannot write",
         Closing::Enter},
        {"read fails half-way", L"locked part.txt", Input::LockedPart, Older::None, Outcome::Failed, "cannot read",
         Closing::Enter, "Wine's ReadFile does not honour another process's byte-range lock"},
        {"no name", L"", Input::Missing, Older::None, Outcome::NoName, "usage: TAVIK.EXE FILE", Closing::Escape},
        {"a reordering mark in the name", L"invoice\u202Etxt.exe", Input::Text, Older::None, Outcome::Encoded,
         "\\invoice<U+202E>txt.exe.morse\r\n", Closing::Enter, nullptr, L"invoice<U+202E>txt.exe"},
        {"terminal escapes in the name", L"\x1B]0;owned\a.txt", Input::Missing, Older::None, Outcome::Failed,
         "\\e]0;owned\\a.txt\": ", Closing::Enter, nullptr, L"\\e]0;owned\\a.txt"},
        // The temporary's name is longer than the output's: it is cut to fit.
        {"a name of 240 characters", longName(240), Input::Text, Older::None, Outcome::Encoded, "3 lines, ",
         Closing::Enter},
        {"a name of 249 characters", longName(249), Input::Text, Older::None, Outcome::Encoded, "3 lines, ",
         Closing::Enter},
        {"a name of 250 characters, its output's too long", longName(250), Input::Text, Older::None, Outcome::Failed,
         "cannot write", Closing::Enter},
        // Windows drops blanks and dots at a name's end, and matches names
        // whatever their case: the output is named after the file read.
        {"a blank at the end", L"a.txt ", Input::Text, Older::None, Outcome::Encoded, "\\a.txt.morse\r\n",
         Closing::Enter, nullptr, nullptr, L"a.txt"},
        {"a dot at the end", L"b.txt.", Input::Text, Older::None, Outcome::Encoded, "\\b.txt.morse\r\n", Closing::Enter,
         nullptr, nullptr, L"b.txt"},
        {"a blank at the end, the path longer than MAX_PATH", deepFolder() + L"\\d.txt ", Input::Text, Older::None,
         Outcome::Encoded, "\\d.txt.morse\r\n", Closing::Enter, nullptr, nullptr, deepFolder() + L"\\d.txt"},
        {"another case", L"C.TXT", Input::Text, Older::None, Outcome::Encoded, "\\c.txt.morse\r\n", Closing::Enter,
         nullptr, nullptr, L"c.txt"},
        // Names kept for devices open the device, which may never answer,
        // even where a file of that name is there.
        {"COM1", L"COM1", Input::Missing, Older::None, Outcome::Failed, "\"COM1\" is a device, not a text file",
         Closing::Escape},
        {"aux.txt, with a file of that name", L"aux.txt", Input::Text, Older::None, Outcome::Failed,
         "is a device, not a text file", Closing::Escape},
        {"NUL", L"NUL", Input::Missing, Older::None, Outcome::Failed, "is a device, not a text file", Closing::Enter},
        {"Lpt9 .log, in a folder", L"sub\\Lpt9 .log", Input::Missing, Older::None, Outcome::Failed,
         "is a device, not a text file", Closing::Enter},
        {"con.txt.bak", L"con.txt.bak", Input::Missing, Older::None, Outcome::Failed, "is a device, not a text file",
         Closing::Enter},
    };
    const std::wstring root = temporaryRoot();
    removeTree(root);
    CreateDirectoryW(root.c_str(), nullptr);
    int n = 0;
    for (const Case &c : cases)
        run(tavik, root + L"\\case-" + std::to_wstring(++n), c);
    stoppedWhileWorking(tavik, root + L"\\closed", Stop::CloseWindow);
    stoppedWhileWorking(tavik, root + L"\\ended", Stop::EndProcess);
    neverAnswers(tavik, root + L"\\never answers");
    characterDevice();
    linkedInput();
    cancelled(root + L"\\cancelled");
    if (argc == 3)
        amountReadFromAPipe(tavik, argv[2]);
    removeTree(root);
    return check::summary();
}
