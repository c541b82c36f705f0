// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tavik {

// Encodes the file and prints the report on the console, in the console's
// character set. Returns the program's exit status.
int reportOnConsole(const std::string &fileName);

} // namespace tavik
