// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "process_basics.h"

#include <cstring>

#ifdef _WIN32
#include "utf16.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#else
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#endif

namespace zelvane {

namespace {

#ifdef _WIN32
// FormatMessage's text for a system error in one language, or nothing. Its
// places for inserts (%1 to %99) all hold `name`: the system's texts for a
// program that cannot start name it there ("%1 is not a valid Win32
// application"). Every place has an argument, so none is read past the array.
std::wstring systemMessage(DWORD number, DWORD language, const std::wstring &name)
{
    std::array<DWORD_PTR, 100> inserts;
    inserts.fill(reinterpret_cast<DWORD_PTR>(name.c_str()));
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, number,
        language, reinterpret_cast<wchar_t *>(&buffer), 0, reinterpret_cast<va_list *>(inserts.data()));
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    return text;
}
#endif

} // namespace

void openClosedStandardDescriptors()
{
#ifndef _WIN32
    // open() returns the lowest free descriptor: while 0 to 2 hold a gap, each
    // /dev/null opened fills the lowest one.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        const int opened = open("/dev/null", O_RDWR);
        if (opened < 0)
            return;
        if (opened > 2) {
            close(opened);
            return;
        }
    }
#endif
}

#ifndef _WIN32
std::string errorTextInCLocale(int number)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (cLocale == locale_t{})
        return "Unknown error " + std::to_string(number);
    return strerror_l(number, cLocale);
}
#endif

std::string systemErrorDescription(int number, [[maybe_unused]] std::string_view name)
{
#ifdef _WIN32
    // English where the system has it, else the system's default language.
    const auto code = static_cast<DWORD>(number);
    const std::wstring wideName = toWide(name);
    std::wstring text = systemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), wideName);
    if (text.empty())
        text = systemMessage(code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), wideName);
    if (text.empty())
        return "Unknown error " + std::to_string(number);
    // The system's texts end in a line break, which the one-line box drops;
    // the full stop is the system's wording and stays.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return toUtf8(text);
#else
    return errorTextInCLocale(number);
#endif
}

} // namespace zelvane
