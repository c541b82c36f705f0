// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// TAVIK.EXE FILE on Windows: encodes a text file into Morse code, written
// beside it as FILE.morse, and shows the result in a window of its own. The
// file's name is the rest of the command line as typed.

#include "encode_file.h"
#include "result_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The C runtime's word splitting would lose runs of blanks: the name is
    // read from the command line itself.
    tavik::ResultWindow window(tavik::fileNameFromCommandLine(GetCommandLineW()));
    return window.exec() ? 0 : 1;
}
