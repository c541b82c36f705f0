// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "launch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <spawn.h>
#include <unistd.h>

extern char **environ;

namespace zelvane {

namespace {

class PosixLauncher final : public Launcher
{
public:
    PosixLauncher()
    {
        // The started encoders are not watched, so let the kernel reap them as
        // they end: no zombie stays behind, however many are started. This is
        // process-wide; the encoder itself gets default dispositions below.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        action.sa_flags = SA_NOCLDWAIT;
        sigemptyset(&action.sa_mask);
        sigaction(SIGCHLD, &action, nullptr);
    }

    std::optional<LaunchFailure> start(std::string_view commandLine) override
    {
        // A NUL would silently cut the argument short at exec.
        if (commandLine.find('\0') != std::string_view::npos)
            return systemFailure(EINVAL);

        std::vector<std::string> words = splitCommandLine(commandLine);
        if (words.empty())
            return systemFailure(ENOENT);
        std::vector<char *> argv;
        argv.reserve(words.size() + 1);
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);

        // Only 0, 1 and 2 reach the encoder, whatever we inherited ourselves;
        // any of the three that is closed here is opened on /dev/null, so the
        // encoder's first file does not land on a standard descriptor.
        for (int fd = 0; fd <= 2; ++fd) {
            if (fcntl(fd, F_GETFD) == -1)
                posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
        }
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);

        // A clean start: a session and process group of its own (it outlives
        // us and our terminal's hangup), no blocked signals, no ignored ones.
        // sigfillset leaves out the two signals glibc keeps for its threads, and
        // posix_spawn would then start the encoder with both ignored: set every
        // bit instead.
        sigset_t none, all;
        sigemptyset(&none);
        std::memset(&all, 0xff, sizeof all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        // glibc's posix_spawnp searches PATH like execvp but, unlike it, never
        // hands a file without a valid executable format to /bin/sh: that is
        // reported as ENOEXEC.
        pid_t pid = 0;
        const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);

        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);

        if (error != 0)
            return systemFailure(error);
        return std::nullopt;
    }
};

} // namespace

std::unique_ptr<Launcher> makeSystemLauncher()
{
    return std::make_unique<PosixLauncher>();
}

std::string systemErrorDescription(int number)
{
    // The user interface is in English, but Qt sets the user's locale at start,
    // which would translate strerror's text: read it from the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (cLocale == locale_t{})
        return "Unknown error " + std::to_string(number);
    return strerror_l(number, cLocale);
}

} // namespace zelvane
