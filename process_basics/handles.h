// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <utility>

// Owners for the handles the programs create: each is released once, when its
// owner goes.
namespace zelvane::win32 {

template<typename Handle, auto release>
class Unique
{
public:
    Unique() = default;
    explicit Unique(Handle handle)
        : handle_(handle)
    {
    }
    Unique(const Unique &) = delete;
    Unique &operator=(const Unique &) = delete;
    Unique(Unique &&other) noexcept
        : handle_(std::exchange(other.handle_, nullptr))
    {
    }
    Unique &operator=(Unique &&other) noexcept
    {
        reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    ~Unique() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void reset(Handle handle = nullptr)
    {
        if (handle_)
            release(handle_);
        handle_ = handle;
    }
    // Gives up ownership, for a handle the system has already released.
    Handle release_ownership() { return std::exchange(handle_, nullptr); }

private:
    Handle handle_ = nullptr;
};

inline void destroyWindow(HWND window)
{
    DestroyWindow(window);
}
inline void deleteFont(HFONT font)
{
    DeleteObject(font);
}
inline void destroyIcon(HICON icon)
{
    DestroyIcon(icon);
}

inline void closeHandle(HANDLE handle)
{
    CloseHandle(handle);
}

using UniqueWindow = Unique<HWND, destroyWindow>;
using UniqueFont = Unique<HFONT, deleteFont>;
using UniqueIcon = Unique<HICON, destroyIcon>;
// A kernel object's: a thread, a file.
using UniqueHandle = Unique<HANDLE, closeHandle>;

// A file's handle as CreateFileW gives it, which is INVALID_HANDLE_VALUE,
// not null, where there is none.
inline UniqueHandle ownedFile(HANDLE file)
{
    return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

} // namespace zelvane::win32
