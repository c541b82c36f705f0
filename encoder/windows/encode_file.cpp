// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "encode_file.h"

#include "handles.h"
#include "pipeline.h"
#include "process_basics.h"
#include "report.h"
#include "utf16.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <vector>

namespace tavik {

namespace {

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
            file_ = zelvane::win32::ownedFile(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file_) {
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
        if (!markForDeletion(false) || !FlushFileBuffers(file_.get()) || !CloseHandle(file_.release_ownership())) {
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
        if (file_)
            markForDeletion(true);
        file_.reset();
        if (!path_.empty())
            DeleteFileW(path_.c_str());
        path_.clear();
    }

    zelvane::win32::UniqueHandle file_;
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

// The file layer on the wide Windows API. The input is read on the calling
// thread, which a window can cut short with CancelSynchronousIo.
class WindowsFiles final : public FileLayer
{
public:
    WindowsFiles(const std::wstring &inputPath, Progress *progress)
        : inputPath_(inputPath)
        , outputPath_(inputPath + L".morse")
        , progress_(progress)
    {
    }

    Step openInput(FileResult &result) override
    {
        // Opened, a device may wait for ever on a read; it is no text file.
        if (isDeviceName(inputPath_))
            return {Step::Device};
        const DWORD attributes = GetFileAttributesW(inputPath_.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return {Step::Folder};
        input_ = zelvane::win32::ownedFile(CreateFileW(inputPath_.c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!input_)
            return lastError(Step::CannotRead);
        const DWORD type = GetFileType(input_.get());
        if (type == FILE_TYPE_CHAR)
            return {Step::Device};
        if (type == FILE_TYPE_DISK) {
            LARGE_INTEGER size = {};
            if (progress_ && GetFileSizeEx(input_.get(), &size))
                progress_->bytesTotal = static_cast<std::uint64_t>(size.QuadPart);
            placeOutput(result);
        }
        return {};
    }

    Step createTemporary() override { return output_.create(outputPath_) ? Step{} : lastError(Step::CannotWrite); }

    Step read(char *data, std::size_t size, std::size_t &got) override
    {
        DWORD read = 0;
        if (progress_)
            progress_->reading = true;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        const bool ok = ReadFile(input_.get(), data, wanted, &read, nullptr);
        if (progress_)
            progress_->reading = false;
        // A pipe whose writer has gone is at its end.
        if (!ok && GetLastError() != ERROR_BROKEN_PIPE)
            return lastError(Step::CannotRead);
        got = read;
        return {};
    }

    Step write(const char *data, std::size_t size) override
    {
        return writeAll(output_.handle(), data, size) ? Step{} : lastError(Step::CannotWrite);
    }

    Step commit() override
    {
        input_.reset();
        return output_.commit(outputPath_) ? Step{} : lastError(Step::CannotWrite);
    }

    std::string finalOutputPath() override
    {
        const DWORD length = GetFullPathNameW(outputPath_.c_str(), 0, nullptr, nullptr);
        if (length == 0)
            return {};
        std::wstring absolute(length, L'\0');
        const DWORD written = GetFullPathNameW(outputPath_.c_str(), length, absolute.data(), nullptr);
        if (written == 0 || written >= length)
            return {};
        absolute.resize(written);
        return zelvane::toUtf8(forUser(absolute));
    }

    std::string errorText(int error, const std::string &path) const override
    {
        return zelvane::systemErrorDescription(error, shownName(path));
    }
    int outOfMemory() const override { return ERROR_NOT_ENOUGH_MEMORY; }

private:
    static Step lastError(Step::Failure failure) { return {failure, static_cast<int>(GetLastError())}; }

    // The output lies beside the name as typed, in the folder the user named,
    // whether or not the file is a link to one elsewhere; it takes the name
    // the folder holds, which need not be the name as typed: "a.txt " and
    // "A.TXT" open a.txt.
    void placeOutput(FileResult &result)
    {
        const std::wstring absolute = absolutePath(inputPath_);
        if (absolute.empty())
            return;
        const std::wstring folder = absolute.substr(0, absolute.find_last_of(L'\\') + 1);
        const std::wstring name = entryName(absolute);
        outputPath_ = folder + (name.empty() ? absolute.substr(folder.size()) : name) + L".morse";
        result.outputPath = zelvane::toUtf8(forUser(outputPath_));
    }

    std::wstring inputPath_;
    std::wstring outputPath_;
    Progress *progress_;
    zelvane::win32::UniqueHandle input_;
    TemporaryOutput output_;
};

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
    WindowsFiles files(inputPath, progress);
    return encodeThrough(files, zelvane::toUtf8(inputPath), progress, {});
}

} // namespace tavik
