// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace zelvane {

// Opens each of the standard descriptors 0, 1 and 2 that is closed on
// /dev/null, so that the first file the program opens does not become its
// standard input, output or error. Called first thing in main().
void openClosedStandardDescriptors();

#ifndef _WIN32
// The C library's English text for an error number, whatever the user's locale
// (Qt sets the locale at start, which would translate strerror's text).
std::string errorTextInCLocale(int number);
#endif

// The platform's standard English text for a system error number (errno on
// Linux, a system error code on Windows), whatever the user's locale. Where
// the text has places for a name (Windows' "%1"), they hold `name`, the
// program or file the error is about.
std::string systemErrorDescription(int number, std::string_view name = {});

} // namespace zelvane
