// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// std::terminate's handler in the Windows programs, in place of the C++
// runtime's own. That one names the uncaught exception's type, demangled, and
// so links the runtime's whole demangler and formatted output in: a quarter
// of each program's size. This one writes the exception's own text, where it
// has one, to the standard error, and then ends the program as that one does.

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            std::fputs("terminate called after throwing an exception: ", stderr);
            std::fputs(e.what(), stderr);
            std::fputs("\n", stderr);
        } catch (...) {
            std::fputs("terminate called after throwing an exception\n", stderr);
        }
    } else {
        std::fputs("terminate called without an active exception\n", stderr);
    }
    std::abort();
}

} // namespace __gnu_cxx
