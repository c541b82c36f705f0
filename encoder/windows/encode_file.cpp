// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "encode_file.h"

#include "launch.h"
#include "report.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tavik {

namespace {

constexpr std::size_t chunkSize = 256 << 10;
constexpr std::size_t previewSize = 4096;

// A name in a message, which is shown on a console or in a window.
std::string quoted(const std::string &path)
{
    std::string text(1, '"');
    text += shownName(path);
    text += '"';
    return text;
}

// The system's text for the last error, about the file of that name.
std::string lastError(const std::string &path)
{
    return zelvane::systemErrorDescription(static_cast<int>(GetLastError()), shownName(path));
}

class Handle
{
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE)
        : handle_(handle)
    {
    }
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        if (valid())
            CloseHandle(handle_);
        handle_ = handle;
    }
    HANDLE release()
    {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_;
};

// The longest name a folder entry may have, in UTF-16 units.
constexpr std::size_t maxNameLength = 255;

std::wstring hex(unsigned long value)
{
    std::wstring digits;
    do {
        digits.insert(digits.begin(), L"0123456789abcdef"[value % 16]);
        value /= 16;
    } while (value != 0);
    return digits;
}

// The first `length` units of `name` at most, no surrogate pair split.
std::wstring cutTo(const std::wstring &name, std::size_t length)
{
    if (name.size() <= length)
        return name;
    if (length > 0 && IS_HIGH_SURROGATE(name[length - 1]))
        --length;
    return name.substr(0, length);
}

// The output under construction. Until commit() has moved it into place, the
// file is marked for deletion (so the system removes it when the handle
// closes, even if the process is ended), and the destructor removes it too.
class TemporaryOutput
{
public:
    // Creates a new file beside `output`, with a name no other file has:
    // "~" + the output's name + "." + a number unique to the process + ".tmp",
    // the output's name cut so that the whole is legal whenever the output's
    // own name is.
    bool create(const std::wstring &output)
    {
        const std::size_t slash = output.find_last_of(L"\\/:");
        const std::wstring folder = slash == std::wstring::npos ? std::wstring() : output.substr(0, slash + 1);
        const std::wstring base = slash == std::wstring::npos ? output : output.substr(slash + 1);
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::wstring unique = L"." + hex(GetCurrentProcessId()) + hex(++counter) + L".tmp";
            std::wstring path = folder + L"~" + cutTo(base, maxNameLength - 1 - unique.size()) + unique;
            file_.reset(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
            if (file_.valid()) {
                path_ = std::move(path);
                markForDeletion(true);
                return true;
            }
            if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        }
        return false;
    }

    ~TemporaryOutput() { discard(); }
    TemporaryOutput() = default;
    TemporaryOutput(const TemporaryOutput &) = delete;
    TemporaryOutput &operator=(const TemporaryOutput &) = delete;

    HANDLE handle() const { return file_.get(); }

    // Flushes the file, closes it and moves it over `output`. On failure the
    // error is in GetLastError() and the temporary is gone.
    bool commit(const std::wstring &output)
    {
        if (!markForDeletion(false) || !FlushFileBuffers(file_.get()) || !CloseHandle(file_.release())) {
            const DWORD error = GetLastError();
            discard();
            SetLastError(error);
            return false;
        }
        if (!MoveFileExW(path_.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            const DWORD error = GetLastError();
            discard();
            SetLastError(error);
            return false;
        }
        path_.clear();
        return true;
    }

private:
    bool markForDeletion(bool remove)
    {
        FILE_DISPOSITION_INFO disposition = {};
        disposition.DeleteFile = remove ? TRUE : FALSE;
        return SetFileInformationByHandle(file_.get(), FileDispositionInfo, &disposition, sizeof disposition);
    }

    void discard()
    {
        if (file_.valid())
            markForDeletion(true);
        file_.reset();
        if (!path_.empty())
            DeleteFileW(path_.c_str());
        path_.clear();
    }

    Handle file_;
    std::wstring path_;
};

bool writeAll(HANDLE file, const char *data, std::size_t size)
{
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, data, piece, &written, nullptr))
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Whether the path's last part is one of the names Windows keeps for its
// devices, which open the device whatever the folder and the extension: the
// part before the first dot, less trailing blanks. Paths that start with
// "\\?\" are taken as they are, without that meaning.
bool isDeviceName(const std::wstring &path)
{
    if (path.rfind(L"\\\\?\\", 0) == 0)
        return false;
    const std::size_t slash = path.find_last_of(L"\\/:");
    std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ')
        name.pop_back();
    for (wchar_t &c : name)
        c = c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    if (name == L"CON" || name == L"PRN" || name == L"AUX" || name == L"NUL")
        return true;
    // COM1 to COM9 and LPT1 to LPT9, also with the superscript digits.
    if (name.size() != 4 || (name.compare(0, 3, L"COM") != 0 && name.compare(0, 3, L"LPT") != 0))
        return false;
    const wchar_t digit = name[3];
    return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

// A path made absolute as Windows reads it: the current folder and drive put
// in front, "." and ".." taken out, and the blanks and dots Windows drops from
// a name's end gone; links are not followed. In the "\\?\" form where it is
// too long for the ordinary one. Nothing where the system cannot say.
std::wstring absolutePath(const std::wstring &path)
{
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return {};
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return {};
    full.resize(written);
    if (full.size() < MAX_PATH || full.rfind(L"\\\\?\\", 0) == 0)
        return full;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The name of a path's last part as its folder holds it, the case and the long
// form of a short name resolved; a link's own name, not its target's. Nothing
// where the folder cannot say.
std::wstring entryName(const std::wstring &path)
{
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return {};
    FindClose(find);
    return found.cFileName;
}

// A path as the user writes it: without the "\\?\" (or "\\?\UNC\") the
// system puts in front.
std::wstring forUser(const std::wstring &path)
{
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() >= 6 && path[5] == L':')
        return path.substr(4);
    return path;
}

} // namespace

std::wstring fileNameFromCommandLine(std::wstring_view commandLine)
{
    // The program's name ends as the C runtime reads it: at the closing quote
    // if it is quoted, else at the first blank.
    std::size_t end = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const std::size_t close = commandLine.find(L'"', 1);
        end = close == std::wstring_view::npos ? commandLine.size() : close + 1;
    } else {
        end = std::min(commandLine.find_first_of(L" \t"), commandLine.size());
    }
    std::wstring_view rest = commandLine.substr(end);
    if (!rest.empty() && (rest[0] == L' ' || rest[0] == L'\t'))
        rest.remove_prefix(1);
    if (rest.size() >= 2 && rest.front() == L'"' && rest.back() == L'"')
        rest = rest.substr(1, rest.size() - 2);
    return std::wstring(rest);
}

FileResult encodeFile(const std::wstring &inputPath, Progress *progress)
{
    FileResult result;
    result.inputPath = toUtf8(inputPath);
    result.outputPath = result.inputPath + ".morse";
    std::wstring outputPath = inputPath + L".morse";
    auto fail = [&](const std::string &why) {
        result.ok = false;
        result.error = why;
        return result;
    };
    auto cannotRead = [&] {
        return fail("cannot read " + quoted(result.inputPath) + ": " + lastError(result.inputPath));
    };
    auto cannotWrite = [&] {
        return fail("cannot write " + quoted(result.outputPath) + ": " + lastError(result.outputPath));
    };
    auto notText = [&](NotText what) { return fail(notATextFile(result.inputPath, what)); };

    if (inputPath.empty())
        return fail("no file name was given");
    // Opened, a device may wait for ever on a read; it is no text file.
    if (isDeviceName(inputPath))
        return notText(NotText::Device);

    const DWORD attributes = GetFileAttributesW(inputPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return notText(NotText::Folder);
    Handle input(CreateFileW(inputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!input.valid())
        return cannotRead();
    const DWORD type = GetFileType(input.get());
    if (type == FILE_TYPE_CHAR)
        return notText(NotText::Device);
    LARGE_INTEGER size = {};
    if (progress && type == FILE_TYPE_DISK && GetFileSizeEx(input.get(), &size))
        progress->bytesTotal = static_cast<std::uint64_t>(size.QuadPart);
    // The output lies beside the name as typed, in the folder the user named,
    // whether or not the file is a link to one elsewhere; it takes the name
    // the folder holds, which need not be the name as typed: "a.txt " and
    // "A.TXT" open a.txt.
    if (type == FILE_TYPE_DISK) {
        if (const std::wstring absolute = absolutePath(inputPath); !absolute.empty()) {
            const std::wstring folder = absolute.substr(0, absolute.find_last_of(L'\\') + 1);
            const std::wstring name = entryName(absolute);
            outputPath = folder + (name.empty() ? absolute.substr(folder.size()) : name) + L".morse";
            result.outputPath = toUtf8(forUser(outputPath));
        }
    }

    TemporaryOutput output;
    if (!output.create(outputPath))
        return cannotWrite();

    // One encoder reads the text piece by piece: memory does not grow with
    // the file's size.
    MorseEncoder encoder;
    std::vector<char> buffer(chunkSize);
    std::vector<char> morse(chunkSize * MorseEncoder::maxOutputPerByte + 64);
    auto emit = [&](std::size_t length) {
        if (result.preview.size() < previewSize)
            result.preview.append(morse.data(), std::min(length, previewSize - result.preview.size()));
        result.bytesWritten += length;
        return writeAll(output.handle(), morse.data(), length);
    };
    for (;;) {
        if (progress && progress->cancel)
            return fail("cancelled");
        DWORD read = 0;
        if (progress)
            progress->reading = true;
        const bool readOk = ReadFile(input.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
        if (progress)
            progress->reading = false;
        if (!readOk) {
            // A pipe whose writer has gone is at its end.
            if (GetLastError() != ERROR_BROKEN_PIPE)
                return cannotRead();
        }
        if (read == 0)
            break;
        result.bytesRead += read;
        if (progress)
            progress->bytesRead = result.bytesRead;
        if (!emit(encoder.encode({buffer.data(), read}, morse.data())))
            return cannotWrite();
    }
    if (!emit(encoder.finish(morse.data())))
        return cannotWrite();
    input.reset();

    if (!output.commit(outputPath))
        return cannotWrite();

    // Shown to the user: say exactly where it is.
    const DWORD length = GetFullPathNameW(outputPath.c_str(), 0, nullptr, nullptr);
    if (length > 0) {
        std::wstring absolute(length, L'\0');
        const DWORD written = GetFullPathNameW(outputPath.c_str(), length, absolute.data(), nullptr);
        if (written > 0 && written < length) {
            absolute.resize(written);
            result.outputPath = toUtf8(forUser(absolute));
        }
    }
    result.ok = true;
    result.stats = encoder.stats();
    return result;
}

} // namespace tavik
