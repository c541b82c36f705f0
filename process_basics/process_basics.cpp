// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "process_basics.h"

#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#endif

namespace zelvane {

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

std::string errorTextInCLocale(int number)
{
#ifdef _WIN32
    // The C runtime's texts are in English whatever the locale.
    return std::strerror(number);
#else
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (cLocale == locale_t{})
        return "Unknown error " + std::to_string(number);
    return strerror_l(number, cLocale);
#endif
}

} // namespace zelvane
