// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// TAVIK.EXE FILE...: encodes a text file into Morse code, written beside it as
// FILE.morse. With a display it shows the result in a window of its own;
// without one it prints the report. The window and its toolkit are a module
// loaded only when there is a display: linked in, the toolkit's libraries
// would cost every start on the console far more than encoding a small file.

#include "console_report.h"
#include "encode_file.h"
#include "process_basics.h"
#include "report.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string_view variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Whether a window system is named, as the window's module reads it: the
// user's own platform unless it draws nowhere, DISPLAY, or a Wayland socket
// that can be looked for.
bool displayNamed()
{
    const std::string_view platform = variable("QT_QPA_PLATFORM");
    if (platform.starts_with("offscreen") || platform.starts_with("minimal"))
        return false;
    const std::string_view wayland = variable("WAYLAND_DISPLAY");
    return !platform.empty() || !variable("DISPLAY").empty()
        || (!wayland.empty() && (wayland.starts_with('/') || !variable("XDG_RUNTIME_DIR").empty()));
}

// The window's module, in the folder the build and the installation put it
// in relative to this program.
std::string windowModule()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    const std::string program(self, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1) + TAVIK_WINDOW_MODULE;
}

} // namespace

int main(int argc, char *argv[])
{
    zelvane::openClosedStandardDescriptors();
    const bool display = displayNamed();
    // With a display, a missing name is shown in the window like any failure.
    if (argc < 2 && !display) {
        std::fputs(tavik::usageText, stderr);
        return 2;
    }
    if (display) {
        void *module = dlopen(windowModule().c_str(), RTLD_NOW | RTLD_LOCAL);
        using WindowMain = int (*)(int, char **);
        if (auto *windowMain = module ? reinterpret_cast<WindowMain>(dlsym(module, "tavik_window_main")) : nullptr)
            return windowMain(argc, argv);
        std::fprintf(stderr, "TAVIK.EXE: cannot load its window (%s), reporting here\n", dlerror());
    }
    tavik::removeTemporaryOnExit();
    return tavik::reportOnConsole(tavik::joinArguments(argc, argv));
}
