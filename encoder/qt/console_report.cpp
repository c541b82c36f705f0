// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "console_report.h"

#include "console_text.h"
#include "encode_file.h"
#include "report.h"

#include <cstdio>

namespace tavik {

int reportOnConsole(const std::string &fileName)
{
    const FileResult result = encodeFile(fileName);
    // In the console's character set: UTF-8 that it cannot show, or that an
    // 8-bit terminal reads as controls, is escaped.
    const std::string charset = localeCharset();
    if (!result.ok) {
        std::fprintf(stderr, "TAVIK.EXE: %s\n", forConsole(result.error, charset).c_str());
        return 1;
    }
    std::fputs(forConsole(formatSummary(result), charset).c_str(), stdout);
    if (!result.preview.empty())
        std::printf("Morse text:\n%s", formatPreview(result.preview, 5, 200).c_str());
    return 0;
}

} // namespace tavik
