// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "console_report.h"

#include "console_text.h"
#include "encode_file.h"
#include "process_basics.h"
#include "report.h"

#include <cerrno>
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
    // A report that cannot be written (a full disk, a closed pipe with
    // SIGPIPE ignored) is a failure, though the .morse file stays as written.
    errno = 0;
    bool written = std::fputs(forConsole(formatSummary(result), charset).c_str(), stdout) >= 0;
    if (written && !result.preview.empty())
        written = std::printf("Morse text:\n%s", formatPreview(result.preview, 5, 200).c_str()) >= 0;
    written = std::fflush(stdout) == 0 && written;
    if (!written) {
        const int error = errno != 0 ? errno : EIO;
        std::fprintf(stderr, "TAVIK.EXE: cannot write the report: %s\n", zelvane::errorTextInCLocale(error).c_str());
        return 1;
    }
    return 0;
}

} // namespace tavik
