// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "launch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char **environ;

namespace zelvane {

namespace {

// The spawn attributes and file actions, destroyed on every way out.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        actionsError_ = posix_spawn_file_actions_init(&actions_);
        attributesError_ = posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup()
    {
        if (attributesError_ == 0)
            posix_spawnattr_destroy(&attributes_);
        if (actionsError_ == 0)
            posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    int initError() const { return actionsError_ != 0 ? actionsError_ : attributesError_; }
    posix_spawn_file_actions_t *actions() { return &actions_; }
    posix_spawnattr_t *attributes() { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    int actionsError_ = 0;
    int attributesError_ = 0;
};

// A NULL-terminated array of pointers to the strings, as exec takes them.
std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string &string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Only 0, 1 and 2 reach the encoder, whatever we inherited ourselves; any of
// the three that is closed here is opened on /dev/null, so the encoder's first
// file does not land on a standard descriptor.
int keepOnlyStandardDescriptors(SpawnSetup &setup)
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            if (const int error = posix_spawn_file_actions_addopen(setup.actions(), fd, "/dev/null", O_RDWR, 0))
                return error;
        }
    }
    return posix_spawn_file_actions_addclosefrom_np(setup.actions(), 3);
}

// A clean start: a session and process group of its own (it outlives us and
// our terminal's hangup), no blocked signals, no ignored ones. sigfillset
// leaves out the two signals glibc keeps for its threads, and posix_spawn
// would then start the encoder with both ignored: set every bit instead.
int startClean(SpawnSetup &setup)
{
    sigset_t none, all;
    sigemptyset(&none);
    std::memset(&all, 0xff, sizeof all);
    for (const int error :
         {posix_spawnattr_setsigmask(setup.attributes(), &none),
          posix_spawnattr_setsigdefault(setup.attributes(), &all),
          posix_spawnattr_setflags(setup.attributes(),
                                   POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)}) {
        if (error != 0)
            return error;
    }
    return 0;
}

class PosixLauncher final : public Launcher
{
public:
    PosixLauncher()
    {
        // The started encoders are not watched, so let the kernel reap them as
        // they end: no zombie stays behind, however many are started. This is
        // process-wide; the encoder itself gets default dispositions below.
        // Should it fail, each start reports it: a start would leave a zombie.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        action.sa_flags = SA_NOCLDWAIT;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGCHLD, &action, nullptr) != 0)
            setupError_ = errno;
    }

    std::optional<LaunchFailure> start(std::string_view commandLine,
                                       std::span<const EnvironmentEntry> extraEnvironment) override
    {
        if (setupError_ != 0)
            return systemFailure(setupError_);
        // A NUL would silently cut the argument short at exec.
        if (commandLine.find('\0') != std::string_view::npos)
            return systemFailure(EINVAL);
        std::vector<std::string> words = splitCommandLine(commandLine);
        if (words.empty())
            return systemFailure(ENOENT);

        SpawnSetup setup;
        if (const int error = setup.initError())
            return systemFailure(error);
        if (const int error = keepOnlyStandardDescriptors(setup))
            return systemFailure(error);
        if (const int error = startClean(setup))
            return systemFailure(error);
        std::vector<std::string> environment;
        if (!extraEnvironment.empty())
            environment = environmentWith(environ, extraEnvironment);

        // glibc's posix_spawnp searches PATH like execvp but, unlike it, never
        // hands a file without a valid executable format to /bin/sh: that is
        // reported as ENOEXEC.
        std::vector<char *> argv = pointersTo(words);
        std::vector<char *> envp = pointersTo(environment);
        pid_t pid = 0;
        if (const int error = posix_spawnp(&pid, argv[0], setup.actions(), setup.attributes(), argv.data(),
                                           environment.empty() ? environ : envp.data()))
            return systemFailure(error);
        return std::nullopt;
    }

private:
    int setupError_ = 0;
};

} // namespace

std::unique_ptr<Launcher> makeSystemLauncher()
{
    return std::make_unique<PosixLauncher>();
}

int outOfMemoryCode()
{
    return ENOMEM;
}

int commandLineTooLongCode()
{
    return E2BIG;
}

} // namespace zelvane
