// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The installer and the portable copy, as a Windows user meets them:
//   install_check install INSTALLER ZELVANE.EXE TAVIK.EXE
//     runs the installer silently, checks the installed files against the
//     built ones, the Start-menu shortcut and the Add/Remove Programs entry,
//     starts the installed Zelvane once, then runs the entry's uninstaller
//     silently and checks that nothing is left;
//   install_check portable FOLDER
//     starts Zelvane from an unpacked portable copy.
// Either way Zelvane is started with a PATH and a current folder that hold
// no encoder, the name of a text file is typed and OK pressed: the system's
// program search must find the TAVIK.EXE beside zelvane.exe, which encodes the file.

#include "check.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <objbase.h>
#include <psapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

using check::exists;
using check::listFolder;
using check::readFile;
using check::show;
using check::textOf;
using check::waitFor;
using check::writeFile;
using zelvane::toUtf8;

namespace {

// Tests an installer or a portable copy by running the real programs and looking at what they
// leave in the file system, the registry and the process list. wmain picks the mode: install goes
// through installing, checking, running and uninstalling, and otherSpellings then repeats the
// installation under differently written folders; portable only runs encoderFoundBeside. The
// machine's state is shared by these steps, so each relies on the one before having left it as
// expected. Small helpers start processes, find windows and read registry values, while
// check::that records each result and check::summary gives the exit code.
constexpr DWORD deadlineMs = 60000;
// Under HKEY_LOCAL_MACHINE, Software has separate 32-bit and 64-bit views, so lookups of this key
// name the view they mean.
constexpr wchar_t uninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zelvane";
constexpr wchar_t vendorKey[] = L"Software\\The Zelvane developers";

// Compares ordinally and ignores case (the TRUE), as Windows file names do, so a path differing
// only in the case of its letters still matches.
bool sameText(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE)
        == CSTR_EQUAL;
}

std::wstring knownFolder(const KNOWNFOLDERID &id)
{
    wchar_t *path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
        result = path;
    // The buffer is to be freed whether or not the call succeeded, and CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return result;
}

// A value of the installer's entry in the 64-bit registry, or nothing.
bool registryValue(const wchar_t *key, const wchar_t *name, std::wstring &value)
{
    wchar_t buffer[2048];
    // Counted in bytes, not characters. A value that does not fit in the 2048 characters makes the
    // call fail, and the function then returns false with value untouched.
    DWORD size = sizeof buffer;
    // The flags accept only a plain string value and read the 64-bit view whatever the bitness of
    // this program. RegGetValueW makes sure that the string ends with a null.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, buffer, &size)
        != ERROR_SUCCESS)
        return false;
    value = buffer;
    return true;
}

// The view is KEY_WOW64_64KEY, KEY_WOW64_32KEY or 0 for this program's default, and is merged into
// the access rights. An open that fails for whatever reason counts as no key.
bool keyExists(HKEY root, const wchar_t *key, REGSAM view)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ | view, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

// Where a shortcut leads.
std::wstring shortcutTarget(const std::wstring &link)
{
    std::wstring target;
    IShellLinkW *shell = nullptr;
    // Needs COM initialised on this thread, which wmain does before either mode runs. A failure
    // here or further down gives an empty target, which then fails the caller's comparison with
    // the expected path.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&shell))))
        return target;
    IPersistFile *file = nullptr;
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        // The target is read as stored in the link; Resolve is not called, so Windows does not
        // search for a moved file and put another path in its place.
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
            wchar_t path[MAX_PATH] = {};
            if (SUCCEEDED(shell->GetPath(path, MAX_PATH, nullptr, 0)))
                target = path;
        }
        file->Release();
    }
    shell->Release();
    return target;
}

// Runs a command line and waits for it; its exit code, or -1.
long runAndWait(std::wstring commandLine, const std::wstring &program = {})
{
    // CreateProcessW may write into the command line it is given, which is why the string is taken
    // by value and passed through data().
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Without a program the system takes the first part of the command line as the program, so a
    // path with spaces must be quoted there.
    if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process))
        return -1;
    // Keeps -1 unless the process ends within the wait of 2 x 60000 ms, two minutes. On a timeout
    // the process is ended with that same code.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, deadlineMs * 2) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

// Runs a command line and waits for it and for the programs it started: an
// uninstaller goes on from a copy of itself, and its own exit code is NSIS's
// start of that copy. The command's own exit code, or -1.
long runAndWaitForAll(std::wstring commandLine)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, deadlineMs * 2) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    // Its children, while its number cannot yet be another's: its handle is
    // still open. One that has ended already is done.
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size of the structure is filled in beforehand.
    entry.dwSize = sizeof entry;
    std::vector<HANDLE> children;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        // Matches direct children only. The snapshot is taken after the wait for the parent, so it
        // includes a copy that was started just before the parent ended.
        if (entry.th32ParentProcessID == process.dwProcessId) {
            // SYNCHRONIZE is the one right a wait needs. The open handle also keeps the child's
            // number from being given to another process before the wait below.
            if (const HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID))
                children.push_back(child);
        }
    }
    CloseHandle(snapshot);
    // Each child has its own two minutes, one after the other.
    for (const HANDLE child : children) {
        WaitForSingleObject(child, deadlineMs * 2);
        CloseHandle(child);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

// The system's list of processes, in its order.
std::vector<DWORD> processList()
{
    std::vector<DWORD> ids(4096);
    DWORD bytes = 0;
    if (!K32EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes))
        return {};
    // The call reports bytes while the vector counts ids: 600 bytes are 150 ids of four bytes.
    // Cutting the rest off matters because whileRunning uses the size as the number of processes.
    ids.resize(bytes / sizeof(DWORD));
    return ids;
}

// A process's place in that list, or -1.
long placeOf(DWORD id)
{
    // Takes a new list at each call and counts from 0, so the answer holds only for that moment.
    const std::vector<DWORD> ids = processList();
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : static_cast<long>(found - ids.begin());
}

// A program of the system's started and held suspended: a process that does
// nothing but take a place in the list of processes.
bool startPlaceHolder(PROCESS_INFORMATION &process)
{
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring program = std::wstring(system) + L"\\cmd.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // Suspended, the main thread never runs: cmd.exe shows no prompt and does not end by itself,
    // so it keeps its place until endProcess stops it.
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                          nullptr, &startup, &process);
}

// TerminateProcess only asks for the end. The wait lets the process go before whileRunning counts
// the list for its next round.
void endProcess(PROCESS_INFORMATION &process)
{
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, deadlineMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// The version record as tools read it: each language and code page its
// Translation names has a table of texts with the product's name and version.
void versionRecord(const std::wstring &program, const std::string &name)
{
    DWORD ignored = 0;
    // The size is 0 when the file has no version record; the check below then stops before reading
    // into an empty buffer.
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    std::vector<char> record(size);
    if (!check::that(size > 0 && GetFileVersionInfoW(program.c_str(), 0, size, record.data()),
                     name + ": has a version record"))
        return;
    struct Translation
    {
        // Two 16-bit words in this order are the layout of a Translation entry, so the block in
        // the record can be read as an array of this struct.
        WORD language, codePage;
    };
    // VerQueryValueW sets this to a place inside record; it is not freed, and is valid only as
    // long as record is.
    Translation *translations = nullptr;
    UINT bytes = 0;
    const bool named = VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                                      reinterpret_cast<void **>(&translations), &bytes)
        && bytes >= sizeof(Translation);
    check::that(named, name + ": its version record names its language and code page");
    // Four bytes an entry, so 8 bytes mean two languages, each checked on its own. Without a
    // Translation the loop does not run.
    for (UINT i = 0; named && i < bytes / sizeof(Translation); ++i) {
        wchar_t block[64];
        // The table's name is both numbers as four hexadecimal digits each: language 0x0409 with
        // code page 0x04b0 gives \StringFileInfo\040904b0\.
        std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translations[i].language, translations[i].codePage);
        // A missing text reads as (none), which fails the comparison and shows up in the message.
        const auto value = [&](const wchar_t *key) {
            wchar_t *text = nullptr;
            UINT length = 0;
            return VerQueryValueW(record.data(), (std::wstring(block) + key).c_str(), reinterpret_cast<void **>(&text),
                                  &length)
                    && text
                ? std::wstring(text)
                : std::wstring(L"(none)");
        };
        check::that(value(L"ProductName") == L"Zelvane" && value(L"ProductVersion") == L"1.02.0005"
                        && value(L"FileVersion") == L"1.02.0005",
                    name + ": " + toUtf8(block) + " has product " + show(value(L"ProductName")) + ", version "
                        + show(value(L"ProductVersion")) + ", file version " + show(value(L"FileVersion")));
    }
}

// Windows.

struct Search
{
    // Null here or in title matches every window.
    const wchar_t *className;
    const wchar_t *title;
    DWORD process; // 0 for any
    HWND found;
};

// Serves both EnumWindows and EnumChildWindows. FALSE stops at the first visible window that meets
// each condition given; otherwise found stays null.
BOOL CALLBACK matchWindow(HWND window, LPARAM parameter)
{
    auto *s = reinterpret_cast<Search *>(parameter);
    wchar_t name[256] = {}, title[512] = {};
    GetClassNameW(window, name, 256);
    // For a window of another process this reads the caption the system keeps and sends no
    // message, so a program that hangs cannot hold up the search.
    GetWindowTextW(window, title, 512);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (IsWindowVisible(window) && (!s->className || std::wstring(name) == s->className)
        && (!s->title || std::wstring(title) == s->title) && (!s->process || owner == s->process)) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

// Leave process out when the window belongs to a program started by another one, whose id the
// caller does not have, as with the encoder.
HWND findWindow(const wchar_t *className, const wchar_t *title, DWORD process = 0)
{
    Search search = {className, title, process, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// EnumChildWindows also descends into the children of children, so a control inside a group box is
// found from the main window.
HWND findChild(HWND parent, const wchar_t *className, const wchar_t *title)
{
    Search search = {className, title, 0, nullptr};
    EnumChildWindows(parent, matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring imageOf(HWND window)
{
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    // The limited right is enough to ask for the path. Without a handle the result is empty and
    // matches no expected path.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process)
        return {};
    wchar_t path[MAX_PATH * 4];
    DWORD size = MAX_PATH * 4;
    // On return size is the length without the terminating null, so the string is built from
    // exactly that many characters.
    std::wstring image = QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size) : L"";
    CloseHandle(process);
    return image;
}

// Starts zelvane.exe in `folder` with nothing on PATH and a current folder
// with no encoder, types a file's name, presses OK, and checks that the
// encoder beside it ran on the file.
void encoderFoundBeside(const std::string &what, const std::wstring &folder)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const std::wstring work = std::wstring(temp) + L"zelvane-installed-run-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(work.c_str(), nullptr);
    const std::wstring input = work + L"\\first run.txt";
    writeFile(input, "SOS\r\n");
    // A result left by an earlier run would pass the check on the Morse code without the encoder
    // having written anything.
    DeleteFileW((input + L".morse").c_str());

    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // The started program inherits this PATH. The change is to this process's own environment, so
    // it also holds for programs started later in the run.
    SetEnvironmentVariableW(L"PATH", system);

    const std::wstring zelvane = folder + L"\\zelvane.exe";
    std::wstring commandLine = L"\"" + zelvane + L"\"";
    PROCESS_INFORMATION process = {};
    // The work folder becomes the current folder, so the bare name typed below means the input
    // file written above.
    if (!check::that(check::startProcess(zelvane.c_str(), commandLine, work.c_str(), process),
                     what + ": zelvane.exe started")) {
        return;
    }
    HWND main = nullptr;
    // Limited to the process just started, so the window of another running Zelvane is not taken
    // for it. The handle is stored from inside the condition and stays null if the wait runs out.
    check::that(waitFor([&] { return (main = findWindow(L"MAIN", L"Zelvane", process.dwProcessId)) != nullptr; }),
                what + ": its window MAIN is shown");
    const HWND edit = main ? findChild(main, L"Edit", nullptr) : nullptr;
    const HWND ok = main ? findChild(main, L"Button", L"&OK") : nullptr;
    if (check::that(edit && ok, what + ": the text box and OK found")) {
        // The typed text goes in by message, with a limit of five seconds, so a program that no
        // longer answers cannot block this one.
        SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"first run.txt"), SMTO_ABORTIFHUNG, 5000,
                            nullptr);
        // Posted: a failure's box would hold a sent message until answered.
        PostMessageW(ok, BM_CLICK, 0, 0);
        HWND encoder = nullptr, error = nullptr;
        // Waits for either outcome, so that a failure is reported as soon as its box appears and
        // not only when the time is up.
        waitFor([&] {
            encoder = findWindow(L"#32770", L"TAVIK.EXE - first run.txt");
            error = findWindow(nullptr, L"ERROR");
            return encoder || error;
        });
        // The text of the box goes into the message, then OK is sent to it, since the main window
        // could not be closed normally behind an open box.
        if (error) {
            const HWND text = findChild(error, L"Static", nullptr);
            check::that(false, what + ": the encoder was not found: " + show(text ? textOf(text) : L""));
            PostMessageW(error, WM_COMMAND, IDOK, 0);
        }
        if (check::that(encoder != nullptr, what + ": the encoder's window came up")) {
            // Read while the encoder's window is still up, as its process may end with it. The
            // title alone would not tell which copy of TAVIK.EXE was started; the full path does.
            const std::wstring image = imageOf(encoder);
            check::that(sameText(image, folder + L"\\TAVIK.EXE"), what + ": the encoder beside it ran: " + show(image));
            // Polled, because the window may be up before the file is complete. The input SOS
            // becomes three dots, three dashes and three dots.
            check::that(waitFor([&] { return readFile(input + L".morse") == "... --- ...\n"; }),
                        what + ": the encoder wrote the file's Morse code");
            PostMessageW(encoder, WM_COMMAND, IDOK, 0);
            // Waits for the encoder to go before the main window is closed and the work folder
            // removed.
            check::that(waitFor([&] { return !IsWindow(encoder); }), what + ": the encoder's window closed");
        }
    }
    if (main)
        PostMessageW(main, WM_CLOSE, 0, 0);
    // A program that has to be ended by force gets 99, so it does not pass the check for exit code
    // 0.
    DWORD code = 99;
    if (WaitForSingleObject(process.hProcess, deadlineMs) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, code);
    GetExitCodeProcess(process.hProcess, &code);
    check::that(code == 0, what + ": zelvane.exe closed with exit code " + std::to_string(code));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // RemoveDirectoryW removes only an empty folder, so both files go first.
    DeleteFileW(input.c_str());
    DeleteFileW((input + L".morse").c_str());
    RemoveDirectoryW(work.c_str());
}

// While zelvane.exe or TAVIK.EXE runs from the installed folder, neither the
// uninstaller nor the installer changes anything: silently they stop at once,
// the uninstaller run in place with exit code 2; run as Add/Remove Programs
// runs it, its copy stops so.
void whileRunning(const std::wstring &installer, const std::wstring &folder, const std::wstring &menu,
                  const std::wstring &builtZelvane)
{
    // The state before the attempts, to compare with after each one. Uninstall.exe has no built
    // file to be compared with, so its bytes are kept here.
    const std::set<std::wstring> files = listFolder(folder);
    const std::string uninstaller = readFile(folder + L"\\Uninstall.exe");
    std::wstring uninstall;
    registryValue(uninstallKey, L"UninstallString", uninstall);
    const struct
    {
        const char *name;
        std::wstring commandLine;
        const wchar_t *className;
        const wchar_t *title;
    } programs[] = {
        {"zelvane.exe", L"\"" + folder + L"\\zelvane.exe\"", L"MAIN", L"Zelvane"},
        {"TAVIK.EXE", L"\"" + folder + L"\\TAVIK.EXE\" no such file.txt", L"#32770", L"TAVIK.EXE - no such file.txt"},
    };
    // The installer reads the list of processes as an array: a program is
    // found at an even place in it and at an odd one. A new process comes
    // last; one held in front of it, where needed, sets its place's parity.
    for (const auto &program : programs) {
        for (const bool odd : {false, true}) {
            const std::string what = std::string("while ") + program.name + " runs at " + (odd ? "an odd" : "an even")
                + " place";
            PROCESS_INFORMATION placeHolder = {};
            // A new process takes the index equal to the number already listed. With 150 processes
            // it would come to place 150, an even one; for an odd place the holder takes 150 and
            // the program 151. The holder is started only when the parity is wrong, and held is
            // true only if it did start, so endProcess is never given an empty structure.
            const bool held = processList().size() % 2 != (odd ? 1u : 0u)
                && check::that(startPlaceHolder(placeHolder), what + ": a place taken in front of it");
            PROCESS_INFORMATION process = {};
            if (!check::that(check::startProcess(nullptr, program.commandLine, nullptr, process), what + ": started")) {
                if (held)
                    endProcess(placeHolder);
                continue;
            }
            // Looked up and not assumed: another process starting or ending in between would shift
            // the place, and the round would then test the wrong parity.
            const long place = placeOf(process.dwProcessId);
            check::that(place >= 0 && place % 2 == (odd ? 1 : 0),
                        what + ": its place in the list of processes is " + std::to_string(place));
            HWND window = nullptr;
            check::that(waitFor([&] {
                            return (window = findWindow(program.className, program.title, process.dwProcessId))
                                != nullptr;
                        }),
                        what + ": its window is shown");
            // Compares the names of the files, the bytes of the uninstaller and of zelvane.exe,
            // and the shortcut's target. Of the registry entry it asks only that DisplayName can
            // be read; link merely receives the value.
            const auto unchanged = [&] {
                std::wstring link;
                return listFolder(folder) == files && readFile(folder + L"\\Uninstall.exe") == uninstaller
                    && readFile(folder + L"\\zelvane.exe") == readFile(builtZelvane)
                    && registryValue(uninstallKey, L"DisplayName", link)
                    && sameText(shortcutTarget(menu + L"\\Zelvane.lnk"), folder + L"\\zelvane.exe");
            };
            // Run this way the uninstaller hands over to its copy, so the code that comes back is
            // not the copy's. It is shown in the message but not judged; only the unchanged state
            // counts.
            const long copied = runAndWaitForAll(uninstall + L" /S");
            check::that(unchanged(),
                        what + ": the uninstaller as Add/Remove Programs runs it (exit code " + std::to_string(copied)
                            + ") removes nothing");
            // With _?= an NSIS uninstaller works from where it is instead of from a copy, so its
            // real exit code arrives here. The option must come last and without quotes, even when
            // the folder has spaces.
            const long inPlace = runAndWait(uninstall + L" /S _?=" + folder);
            check::that(inPlace == 2 && unchanged(),
                        what + ": the uninstaller in place stops, exit code " + std::to_string(inPlace)
                            + (unchanged() ? ", nothing removed" : ", but something was removed"));
            // The installer is tried after both uninstallers, while the same program is still
            // running, and must stop with the same code 2.
            const long installed = runAndWait(L"\"" + installer + L"\" /S", installer);
            check::that(installed == 2 && unchanged(),
                        what + ": the installer stops, exit code " + std::to_string(installed)
                            + (unchanged() ? ", nothing changed" : ", but something changed"));
            // The main window closes on WM_CLOSE; the encoder's dialog is answered as if OK had
            // been pressed. Building a wstring makes this a comparison of text and not of two
            // pointers.
            if (window && program.className == std::wstring(L"MAIN"))
                PostMessageW(window, WM_CLOSE, 0, 0);
            else if (window)
                PostMessageW(window, WM_COMMAND, IDOK, 0);
            DWORD code = 99;
            // The program must be gone before the next round, which needs only its own program
            // running from the folder. How it ended is not checked here.
            if (WaitForSingleObject(process.hProcess, deadlineMs) != WAIT_OBJECT_0)
                TerminateProcess(process.hProcess, code);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            if (held)
                endProcess(placeHolder);
        }
    }
}

// Takes one installation through its whole life, and the order matters: the checks of files,
// version, shortcut and registry entry come first, then the second installation, then the runs
// that need the programs in place, and the uninstallation last. It leaves the machine without
// Zelvane, as otherSpellings expects.
void install(const std::wstring &installer, const std::wstring &builtZelvane, const std::wstring &builtTavik)
{
    const std::wstring folder = knownFolder(FOLDERID_ProgramFiles) + L"\\Zelvane";
    const std::wstring menu = knownFolder(FOLDERID_CommonPrograms) + L"\\Zelvane";
    // With an earlier installation present, the later checks could pass on files this installer
    // did not write.
    check::that(!exists(folder) && !keyExists(HKEY_LOCAL_MACHINE, uninstallKey, KEY_WOW64_64KEY),
                "not installed before");

    // The switch /S makes an NSIS installer run without its pages, so nothing waits for an answer.
    const long installed = runAndWait(L"\"" + installer + L"\" /S", installer);
    check::that(installed == 0, "silent install, exit code " + std::to_string(installed));

    const std::set<std::wstring> files = listFolder(folder);
    std::wstring listing;
    for (const std::wstring &file : files)
        listing += L" " + file;
    // Sets are compared whole, so an extra file fails this as much as a missing one.
    check::that(files == std::set<std::wstring>{L"zelvane.exe", L"TAVIK.EXE", L"Uninstall.exe"},
                "installed into " + toUtf8(folder) + ":" + toUtf8(listing));
    check::that(readFile(folder + L"\\zelvane.exe") == readFile(builtZelvane)
                    && readFile(folder + L"\\TAVIK.EXE") == readFile(builtTavik),
                "the installed programs are the built ones");
    versionRecord(folder + L"\\zelvane.exe", "zelvane.exe");
    versionRecord(folder + L"\\TAVIK.EXE", "TAVIK.EXE");

    const std::wstring target = shortcutTarget(menu + L"\\Zelvane.lnk");
    check::that(sameText(target, folder + L"\\zelvane.exe"), "Start-menu shortcut Zelvane to " + show(target));

    const struct
    {
        const wchar_t *name;
        std::wstring expected;
    } values[] = {
        {L"DisplayName", L"Zelvane"},
        {L"DisplayVersion", L"1.2.0.5"},
        {L"Publisher", L"The Zelvane developers"},
        {L"DisplayIcon", folder + L"\\zelvane.exe"},
        {L"UninstallString", L"\"" + folder + L"\\Uninstall.exe\""},
    };
    // An entry that is missing leaves got empty and fails through found.
    for (const auto &value : values) {
        std::wstring got;
        const bool found = registryValue(uninstallKey, value.name, got);
        check::that(found && sameText(got, value.expected),
                    "Add/Remove Programs " + toUtf8(value.name) + " " + show(got));
    }

    // Installed again over itself, as a newer version would be: the earlier
    // one is uninstalled first, and one installation is left.
    const long again = runAndWait(L"\"" + installer + L"\" /S", installer);
    // Exit code 0 alone would not show that the second run put the files back, so the folder, the
    // program and the shortcut are compared again.
    check::that(again == 0 && listFolder(folder) == files
                    && readFile(folder + L"\\zelvane.exe") == readFile(builtZelvane)
                    && sameText(shortcutTarget(menu + L"\\Zelvane.lnk"), folder + L"\\zelvane.exe"),
                "installed again over itself, exit code " + std::to_string(again));

    // Both need the installed files, so they run before the uninstallation below. The first also
    // proves that the programs start normally before whileRunning uses them.
    encoderFoundBeside("installed", folder);
    whileRunning(installer, folder, menu, builtZelvane);

    // As Add/Remove Programs would: the entry's own command, made silent.
    std::wstring uninstall;
    registryValue(uninstallKey, L"UninstallString", uninstall);
    // Waits only for the process started here; its copy may still be deleting, which is what the
    // polling further down is for.
    const long removed = runAndWait(uninstall + L" /S");
    check::that(removed == 0, "silent uninstall, exit code " + std::to_string(removed));
    // The uninstaller runs on from a copy of itself in the temporary folder.
    const struct
    {
        const char *what;
        // Lambdas without a capture convert to this plain function pointer. Folder and menu are
        // therefore passed in, and the registry keys are constants that need no capture.
        bool (*left)(const std::wstring &, const std::wstring &);
    } leftovers[] = {
        {"the program folder", [](const std::wstring &f, const std::wstring &) { return exists(f); }},
        {"the Start-menu folder", [](const std::wstring &, const std::wstring &m) { return exists(m); }},
        {"the Add/Remove Programs entry",
         [](const std::wstring &, const std::wstring &) {
             return keyExists(HKEY_LOCAL_MACHINE, uninstallKey, KEY_WOW64_64KEY);
         }},
        {"the maker's registry key",
         [](const std::wstring &, const std::wstring &) {
             return keyExists(HKEY_LOCAL_MACHINE, vendorKey, KEY_WOW64_64KEY);
         }},
    };
    // Polls until none is left at the same moment. The result is not checked here: the loop below
    // asks for each leftover again, so a failure names the one that stayed.
    waitFor([&] {
        return std::none_of(std::begin(leftovers), std::end(leftovers),
                            [&](const auto &l) { return l.left(folder, menu); });
    });
    for (const auto &l : leftovers)
        check::that(!l.left(folder, menu), std::string("after uninstalling, gone: ") + l.what);
    // The 64-bit view is covered by the list above. These keys would appear if an installer wrote
    // without choosing that view, or wrote for the user only.
    check::that(!keyExists(HKEY_LOCAL_MACHINE, uninstallKey, KEY_WOW64_32KEY)
                    && !keyExists(HKEY_LOCAL_MACHINE, vendorKey, KEY_WOW64_32KEY)
                    && !keyExists(HKEY_CURRENT_USER, vendorKey, 0),
                "nothing in the 32-bit registry view or the user's");
    // Looks on the desktop shared by all users and on the current user's own, as a shortcut could
    // be on either.
    const std::wstring desktop = knownFolder(FOLDERID_PublicDesktop);
    check::that(!exists(desktop + L"\\Zelvane.lnk") && !exists(knownFolder(FOLDERID_Desktop) + L"\\Zelvane.lnk"),
                "no desktop shortcut");
}

// Uninstalls through the Add/Remove Programs entry, silently, and waits
// until the folder is gone; whether it is.
bool uninstallAll(const std::wstring &folder)
{
    // Without the entry there is no command to run, so this is a failure even if the folder is
    // gone.
    std::wstring uninstall;
    if (!registryValue(uninstallKey, L"UninstallString", uninstall))
        return false;
    runAndWaitForAll(uninstall + L" /S");
    // The entry must be gone as well as the folder, because the next installation would otherwise
    // start from a half-removed one.
    return waitFor([&] { return !exists(folder) && !keyExists(HKEY_LOCAL_MACHINE, uninstallKey, KEY_WOW64_64KEY); });
}

// A zelvane.exe that no installation put there runs from `folder`, given to
// the installer with a "\\" at its end: the check for a running program
// finds it however the folder is written, and the installer stops before it
// changes anything, the earlier installation (in the default folder, whose
// own check finds nothing) left as it was.
void runningWithTrailingBackslash(const std::wstring &installer, const std::wstring &builtZelvane,
                                  const std::wstring &folder)
{
    const std::wstring trailing = folder + L"\\", zelvane = folder + L"\\zelvane.exe";
    const std::wstring earlier = knownFolder(FOLDERID_ProgramFiles) + L"\\Zelvane";
    const std::string what = "installing as " + toUtf8(trailing) + " while a zelvane.exe runs there";
    const long first = runAndWait(L"\"" + installer + L"\" /S", installer);
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring commandLine = L"\"" + zelvane + L"\"";
    PROCESS_INFORMATION process = {};
    if (check::that(first == 0 && CopyFileW(builtZelvane.c_str(), zelvane.c_str(), TRUE) != 0
                        && check::startProcess(zelvane.c_str(), commandLine, nullptr, process),
                    what + ": installed first into " + toUtf8(earlier) + " (exit code " + std::to_string(first)
                        + "), zelvane.exe copied there and started")) {
        HWND window = nullptr;
        check::that(waitFor([&] { return (window = findWindow(L"MAIN", L"Zelvane", process.dwProcessId)) != nullptr; }),
                    what + ": its window is shown");
        const std::set<std::wstring> installed = listFolder(earlier);
        const long refused = runAndWait(L"\"" + installer + L"\" /S /D=" + trailing, installer);
        std::wstring uninstall;
        registryValue(uninstallKey, L"UninstallString", uninstall);
        const bool kept = listFolder(earlier) == installed
            && sameText(uninstall, L"\"" + earlier + L"\\Uninstall.exe\"");
        check::that(refused == 2 && listFolder(folder) == std::set<std::wstring>{L"zelvane.exe"} && kept,
                    what + ": the installer stops, exit code " + std::to_string(refused)
                        + (kept ? "" : ", but the earlier installation was changed"));
        if (window)
            PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, deadlineMs) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    uninstallAll(earlier);
    if (keyExists(HKEY_LOCAL_MACHINE, uninstallKey, KEY_WOW64_64KEY))
        uninstallAll(folder);
    DeleteFileW(zelvane.c_str());
    RemoveDirectoryW(folder.c_str());
}

// The folder given with /D= in other spellings: its short (8.3) name and
// forward slashes name the folder they mean, and the check for a running
// program finds one there however the folder was written (with a "\\" at its
// end too); a folder that is no full path is refused.
void otherSpellings(const std::wstring &installer, const std::wstring &builtZelvane)
{
    wchar_t drive[MAX_PATH] = {};
    GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
    const std::wstring defaultFolder = knownFolder(FOLDERID_ProgramFiles) + L"\\Zelvane";
    const std::wstring parent = std::wstring(drive) + L"\\Tools Folder";
    CreateDirectoryW(parent.c_str(), nullptr);
    wchar_t shortName[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(parent.c_str(), shortName, MAX_PATH);
    const std::wstring shortParent(shortName, length < MAX_PATH ? length : 0);
    if (shortParent.empty() || sameText(shortParent, parent)) {
        std::printf("SKIP: a short name: this volume gives %s none\n", toUtf8(parent).c_str());
    } else {
        const std::string what = "installed as " + toUtf8(shortParent) + "\\Zelvane";
        const std::wstring folder = parent + L"\\Zelvane", shortFolder = shortParent + L"\\Zelvane";
        const long installed = runAndWait(L"\"" + installer + L"\" /S /D=" + shortFolder, installer);
        std::wstring uninstall;
        registryValue(uninstallKey, L"UninstallString", uninstall);
        check::that(installed == 0 && exists(folder + L"\\TAVIK.EXE") && !exists(defaultFolder),
                    what + ": exit code " + std::to_string(installed) + ", into " + toUtf8(folder));
        check::that(sameText(uninstall, L"\"" + folder + L"\\Uninstall.exe\""),
                    what + ": the entry names the folder's long name " + show(uninstall));
        const std::set<std::wstring> files = listFolder(folder);
        const std::wstring zelvane = folder + L"\\zelvane.exe";
        std::wstring commandLine = L"\"" + zelvane + L"\"";
        PROCESS_INFORMATION process = {};
        if (check::that(check::startProcess(zelvane.c_str(), commandLine, nullptr, process),
                        what + ": zelvane.exe started")) {
            HWND window = nullptr;
            check::that(
                waitFor([&] { return (window = findWindow(L"MAIN", L"Zelvane", process.dwProcessId)) != nullptr; }),
                what + ": its window is shown");
            const long again = runAndWait(L"\"" + installer + L"\" /S /D=" + shortFolder, installer);
            check::that(again == 2 && listFolder(folder) == files,
                        what + ": while zelvane.exe runs, installing again stops, exit code " + std::to_string(again));
            const long inPlace = runAndWait(L"\"" + shortFolder + L"\\Uninstall.exe\" /S _?=" + shortFolder);
            check::that(inPlace == 2 && listFolder(folder) == files,
                        what + ": while zelvane.exe runs, the uninstaller in place stops, exit code "
                            + std::to_string(inPlace));
            if (window)
                PostMessageW(window, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(process.hProcess, deadlineMs) != WAIT_OBJECT_0)
                TerminateProcess(process.hProcess, 99);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        check::that(uninstallAll(folder), what + ": uninstalled");
    }
    RemoveDirectoryW(parent.c_str());

    const std::wstring slashed = std::wstring(drive) + L"/Tools/Zelvane";
    const std::wstring folder = std::wstring(drive) + L"\\Tools\\Zelvane";
    const long installed = runAndWait(L"\"" + installer + L"\" /S /D=" + slashed, installer);
    check::that(installed == 0 && exists(folder + L"\\zelvane.exe") && !exists(defaultFolder),
                "installed as " + toUtf8(slashed) + ": exit code " + std::to_string(installed) + ", into "
                    + toUtf8(folder) + (exists(defaultFolder) ? ", but " + toUtf8(defaultFolder) + " made" : ""));
    check::that(uninstallAll(folder), "installed as " + toUtf8(slashed) + ": uninstalled");
    runningWithTrailingBackslash(installer, builtZelvane, folder);
    RemoveDirectoryW((std::wstring(drive) + L"\\Tools").c_str());

    const long relative = runAndWait(L"\"" + installer + L"\" /S /D=Zelvane", installer);
    check::that(relative == 2 && !exists(defaultFolder)
                    && !keyExists(HKEY_LOCAL_MACHINE, uninstallKey, KEY_WOW64_64KEY),
                "installed as Zelvane, no full path: refused, exit code " + std::to_string(relative)
                    + (exists(defaultFolder) ? ", but " + toUtf8(defaultFolder) + " made" : ""));
    if (keyExists(HKEY_LOCAL_MACHINE, uninstallKey, KEY_WOW64_64KEY))
        uninstallAll(defaultFolder);
}

// Careless and hostile use: a second installation elsewhere, a registration
// left behind, and folders that cannot or must not hold an installation.

std::wstring programFolder()
{
    return knownFolder(FOLDERID_ProgramFiles) + L"\\Zelvane";
}

std::wstring menuFolder()
{
    return knownFolder(FOLDERID_CommonPrograms) + L"\\Zelvane";
}

// Installs silently, into `folder` when one is given; the exit code.
long installInto(const std::wstring &installer, const std::wstring &folder = {})
{
    return runAndWait(L"\"" + installer + L"\" /S" + (folder.empty() ? L"" : L" /D=" + folder), installer);
}

// Whether the registration (the Add/Remove Programs entry and the
// Start-menu shortcut) names an installation in `folder`.
bool registeredAt(const std::wstring &folder)
{
    std::wstring uninstall;
    return registryValue(uninstallKey, L"UninstallString", uninstall)
        && sameText(uninstall, L"\"" + folder + L"\\Uninstall.exe\"")
        && sameText(shortcutTarget(menuFolder() + L"\\Zelvane.lnk"), folder + L"\\zelvane.exe");
}

bool installedAt(const std::wstring &folder)
{
    return listFolder(folder) == std::set<std::wstring>{L"zelvane.exe", L"TAVIK.EXE", L"Uninstall.exe"}
    && registeredAt(folder);
}

bool registeredAnywhere()
{
    return keyExists(HKEY_LOCAL_MACHINE, uninstallKey, KEY_WOW64_64KEY) || exists(menuFolder());
}

// Whatever an installation left in `folder` and in the registry, removed, so
// that a case that went wrong does not spoil the next.
void scrub(const std::wstring &folder)
{
    if (keyExists(HKEY_LOCAL_MACHINE, uninstallKey, KEY_WOW64_64KEY))
        uninstallAll(folder);
    for (const wchar_t *name : {L"zelvane.exe", L"TAVIK.EXE", L"Uninstall.exe"})
        DeleteFileW((folder + L"\\" + name).c_str());
    RemoveDirectoryW(folder.c_str());
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, uninstallKey, KEY_WOW64_64KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(vendorKey) + L"\\Zelvane").c_str(), KEY_WOW64_64KEY, 0);
    check::removeTree(menuFolder());
}

// One installation at a time: installing into another folder removes the
// earlier installation first, and an uninstaller that is not the registered
// one's removes its own folder's programs and leaves the registration alone.
void oneAtATime(const std::wstring &installer, const std::wstring &drive)
{
    const std::wstring first = drive + L"\\First\\Zelvane", second = drive + L"\\Second\\Zelvane";
    const long one = installInto(installer, first);
    check::that(one == 0 && installedAt(first), "into " + toUtf8(first) + ": exit code " + std::to_string(one));
    const long two = installInto(installer, second);
    check::that(two == 0 && installedAt(second), "then into " + toUtf8(second) + ": exit code " + std::to_string(two));
    std::wstring left;
    for (const std::wstring &name : listFolder(first))
        left += L" " + name;
    check::that(!exists(first),
                "then into " + toUtf8(second) + ": the earlier installation is gone, expected no " + toUtf8(first)
                    + ", found:" + toUtf8(left));

    // A copy of the installation elsewhere, its uninstaller run as a user
    // would, from its own folder.
    const std::wstring stray = drive + L"\\Stray";
    CreateDirectoryW(stray.c_str(), nullptr);
    for (const wchar_t *name : {L"zelvane.exe", L"TAVIK.EXE", L"Uninstall.exe"})
        CopyFileW((second + L"\\" + name).c_str(), (stray + L"\\" + name).c_str(), FALSE);
    runAndWaitForAll(L"\"" + stray + L"\\Uninstall.exe\" /S");
    check::that(waitFor([&] { return !exists(stray + L"\\zelvane.exe"); }),
                "an uninstaller in " + toUtf8(stray) + " removes the programs beside it");
    check::that(installedAt(second),
                "an uninstaller in " + toUtf8(stray) + " leaves the installation in " + toUtf8(second)
                    + " and its registration alone");

    const long plain = installInto(installer);
    check::that(plain == 0 && installedAt(programFolder()) && !exists(second),
                "then a plain silent install: exit code " + std::to_string(plain) + ", into " + toUtf8(programFolder())
                    + (exists(second) ? ", but " + toUtf8(second) + " left" : ""));
    check::that(uninstallAll(programFolder()), "one at a time: uninstalled");
    for (const std::wstring &folder : {first, second, stray})
        scrub(folder);
    for (const wchar_t *parent : {L"\\First", L"\\Second"})
        RemoveDirectoryW((drive + parent).c_str());
}

// A registration whose folder has gone is cleaned away, and the install
// goes on.
void registrationLeftBehind(const std::wstring &installer, const std::wstring &drive)
{
    const std::wstring folder = drive + L"\\Gone";
    const struct
    {
        const char *name;
        bool keepFolder;
    } cases[] = {{"its folder deleted", false}, {"its folder emptied", true}};
    for (const auto &c : cases) {
        const std::string what = std::string("a registration left behind, ") + c.name;
        const long first = installInto(installer, folder);
        check::that(first == 0 && installedAt(folder), what + ": installed, exit code " + std::to_string(first));
        for (const wchar_t *name : {L"zelvane.exe", L"TAVIK.EXE", L"Uninstall.exe"})
            DeleteFileW((folder + L"\\" + name).c_str());
        if (!c.keepFolder)
            RemoveDirectoryW(folder.c_str());
        const long again = installInto(installer);
        check::that(again == 0 && installedAt(programFolder()),
                    what + ": installing again, expected exit code 0 and an installation in " + toUtf8(programFolder())
                        + ", got exit code " + std::to_string(again)
                        + (installedAt(programFolder()) ? "" : " and none"));
        scrub(programFolder());
        scrub(folder);
    }
}

// Folders that cannot hold an installation (a file's name, a read-only or
// full drive) and that must not (a drive's root, the Windows folder): the
// installer stops with exit code 2, and nothing is left, written or
// registered.
void refusedFolders(const std::wstring &installer, const std::wstring &drive)
{
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring blocker = drive + L"\\Blocker";
    writeFile(blocker, "a file where the folder would be\r\n");
    wchar_t readOnly[8] = {}, full[8] = {};
    GetEnvironmentVariableW(L"ZELVANE_READ_ONLY_DRIVE", readOnly, 8);
    GetEnvironmentVariableW(L"ZELVANE_FULL_DRIVE", full, 8);
    const struct
    {
        const char *name;
        std::wstring folder;
        bool available;
    } cases[] = {
        {"a drive's root", drive + L"\\", true},
        {"the Windows folder", windows, true},
        {"a folder in the Windows folder", std::wstring(windows) + L"\\Zelvane", true},
        {"a file's name", blocker, true},
        {"a folder under a file", blocker + L"\\Zelvane", true},
        {"a read-only drive", std::wstring(readOnly) + L"\\Zelvane", readOnly[0] != 0},
        {"a full drive", std::wstring(full) + L"\\Zelvane", full[0] != 0},
    };
    for (const auto &c : cases) {
        const std::string what = std::string("into ") + c.name + " (" + toUtf8(c.folder) + ")";
        if (!c.available) {
            std::printf("SKIP: %s: no such drive here (installer_test makes one as root)\n", what.c_str());
            continue;
        }
        const std::wstring root = c.folder.substr(0, 3);
        const std::set<std::wstring> before = listFolder(root);
        const bool existed = exists(c.folder);
        const long code = installInto(installer, c.folder);
        const bool written = exists(c.folder + L"\\zelvane.exe") || exists(c.folder + L"\\TAVIK.EXE")
            || exists(c.folder + L"\\Uninstall.exe");
        const bool made = !existed && exists(c.folder);
        check::that(code == 2 && !written && !made && listFolder(root) == before && !registeredAnywhere()
                        && !exists(programFolder()),
                    what + ": expected exit code 2 and nothing written or registered, got exit code "
                        + std::to_string(code) + (written ? ", programs written" : "")
                        + (made ? ", the folder made" : "") + (listFolder(root) != before ? ", the drive changed" : "")
                        + (registeredAnywhere() ? ", a registration" : "")
                        + (exists(programFolder()) ? ", " + toUtf8(programFolder()) + " made" : ""));
        scrub(c.folder);
        scrub(programFolder());
    }
    DeleteFileW(blocker.c_str());

    // An installation that fails on a full drive leaves the earlier one as
    // it was: that is uninstalled only once the new programs are whole.
    if (full[0]) {
        const std::wstring folder = std::wstring(full) + L"\\Zelvane";
        const long earlier = installInto(installer);
        const long code = installInto(installer, folder);
        check::that(
            earlier == 0 && code == 2 && installedAt(programFolder()) && !exists(folder),
            "into a full drive over an earlier installation: expected exit code 2 and the earlier one kept, got "
                + std::to_string(code) + (installedAt(programFolder()) ? "" : ", the earlier one changed"));
        scrub(programFolder());
        scrub(folder);
    }
}

// The installer's own window: its folder page (a descendant Edit with the
// control ID 1019) and its Next button (ID 1 in the frame).
struct SetupWindow
{
    HWND frame = nullptr;
    HWND folder = nullptr;
};

BOOL CALLBACK matchFolderBox(HWND window, LPARAM parameter)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (GetDlgCtrlID(window) == 1019 && std::wstring(name) == L"Edit" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND *>(parameter) = window;
        return FALSE;
    }
    return TRUE;
}

HWND folderBox(HWND page)
{
    HWND found = nullptr;
    EnumChildWindows(page, matchFolderBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The page the installer's window shows, or none while it changes pages: a
// new page is made hidden, prepared, and only then shown, and a click on
// Next before that is taken by the new page and passes it by.
HWND shownPage(HWND frame)
{
    const HWND page = FindWindowExW(frame, nullptr, L"#32770", nullptr);
    return page && IsWindowVisible(page) ? page : nullptr;
}

// The interactive installer's folder page: a drive's root and the Windows
// folder (or one in it) cannot be chosen, as Next stays disabled, and the
// page says why; a folder of its own can. Each case changes Next from the case before, so
// that each wait is for a change.
void folderPage(const std::wstring &installer, const std::wstring &drive)
{
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    PROCESS_INFORMATION process = {};
    if (!check::that(check::startProcess(installer.c_str(), L"\"" + installer + L"\" /D=" + drive + L"\\Tools\\Zelvane",
                                         nullptr, process),
                     "the installer started with its pages"))
        return;
    SetupWindow setup;
    check::that(waitFor([&] { return (setup.frame = findWindow(L"#32770", nullptr, process.dwProcessId)) != nullptr; }),
                "the installer's window is shown");
    // Next through the pages before it (welcome, licence: its "I Agree" is
    // the same button), each click once the page after the one clicked is
    // shown.
    HWND clicked = nullptr;
    for (int page = 0; setup.frame && page < 6; ++page) {
        HWND shown = nullptr;
        if (!waitFor([&] { return (shown = shownPage(setup.frame)) != nullptr && shown != clicked; })
            || (setup.folder = folderBox(shown)) != nullptr)
            break;
        const HWND next = GetDlgItem(setup.frame, 1);
        waitFor([&] { return IsWindowEnabled(next) != FALSE; });
        PostMessageW(setup.frame, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(next));
        clicked = shown;
    }
    if (check::that(setup.folder != nullptr, "the folder page is reached")) {
        const HWND next = GetDlgItem(setup.frame, 1);
        check::that(waitFor([&] { return IsWindowEnabled(next) != FALSE; }),
                    "the folder page: Next enabled for " + toUtf8(drive) + "\\Tools\\Zelvane");
        const struct
        {
            std::wstring folder;
            bool allowed;
        } cases[] = {
            {drive + L"\\", false},
            {drive + L"\\Other\\Zelvane", true},
            {windows, false},
            {drive + L"\\Zelvane", true},
            {std::wstring(windows) + L"\\Zelvane", false},
            {drive + L"\\Tools\\Zelvane", true},
        };
        for (const auto &c : cases) {
            SendMessageTimeoutW(setup.folder, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.folder.c_str()),
                                SMTO_ABORTIFHUNG, 5000, nullptr);
            const bool changed = waitFor([&] { return (IsWindowEnabled(next) != FALSE) == c.allowed; });
            // The text above the folder says why one is refused.
            const HWND above = GetDlgItem(GetParent(setup.folder), 1006);
            const std::wstring text = above ? textOf(above) : L"";
            const bool told = (text.find(L"cannot be installed") != std::wstring::npos) != c.allowed;
            check::that(changed && told,
                        "the folder page: Next " + std::string(c.allowed ? "enabled" : "disabled") + " for "
                            + toUtf8(c.folder) + (changed ? "" : ", but it is not")
                            + (IsWindow(setup.folder) ? ", the text above it " + show(text)
                                                      : ", but the folder page is no longer shown"));
        }
    }
    // Nothing was installed yet: the installer is ended where it stands.
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, deadlineMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    check::that(!registeredAnywhere(), "the folder page: nothing installed");
}

void carelessAndHostile(const std::wstring &installer)
{
    wchar_t drive[MAX_PATH] = {};
    GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
    check::that(!registeredAnywhere(), "careless and hostile use: nothing installed before");
    oneAtATime(installer, drive);
    registrationLeftBehind(installer, drive);
    refusedFolders(installer, drive);
    folderPage(installer, drive);
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (!(mode == L"install" && argc == 5) && !(mode == L"portable" && argc == 3)) {
        std::fprintf(stderr,
                     "usage: install_check install INSTALLER ZELVANE.EXE TAVIK.EXE\n"
                     "       install_check portable FOLDER\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (mode == L"install") {
        install(argv[2], argv[3], argv[4]);
        otherSpellings(argv[2], argv[3]);
        carelessAndHostile(argv[2]);
    } else
        encoderFoundBeside("portable", argv[2]);
    CoUninitialize();
    return check::summary();
}
