// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Stands in for the encoder in tests: records how it was started into the file
// named by ZELVANE_FAKE_RECORD, or into a file named by its process id in the
// folder ZELVANE_FAKE_RECORD_DIR (written whole, then renamed into place), and
// then stays alive for ZELVANE_FAKE_SLEEP_MS milliseconds if that is set, or,
// where it is "forever", until it is killed or the test that started it ends.
// A compiled program, because an interpreter would set signal dispositions of
// its own before the script could look at them.

#include <dirent.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char *argv[])
{
    std::string path;
    if (const char *file = std::getenv("ZELVANE_FAKE_RECORD"); file && *file)
        path = file;
    else if (const char *dir = std::getenv("ZELVANE_FAKE_RECORD_DIR"); dir && *dir)
        path = std::string(dir) + '/' + std::to_string(getpid());
    else
        return 3;

    std::ostringstream out;
    for (int i = 0; i < argc; ++i)
        out << "argv " << argv[i] << '\n';
    out << "argc " << argc << '\n';

    // Descriptors open at exec (the listing's own descriptor is left out).
    if (DIR *dir = opendir("/proc/self/fd")) {
        const int own = dirfd(dir);
        std::string fds;
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                continue;
            fds += entry->d_name;
            fds += ' ';
        }
        closedir(dir);
        out << "fds " << fds << '\n';
    }

    // Blocked and ignored signals, as the kernel reports them.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        for (const char *key : {"SigBlk", "SigIgn"}) {
            if (line.rfind(std::string(key) + ':', 0) == 0)
                out << key << ' ' << line.substr(line.find_first_not_of(" \t", std::strlen(key) + 1)) << '\n';
        }
    }

    const pid_t pid = getpid();
    out << "session_leader " << (getsid(0) == pid ? 1 : 0) << '\n';
    out << "group_leader " << (getpgid(0) == pid ? 1 : 0) << '\n';
    out << "pid " << pid << '\n';
    char cwd[PATH_MAX];
    out << "cwd " << (getcwd(cwd, sizeof cwd) ? cwd : "?") << '\n';
    const char *probe = std::getenv("ZELVANE_FAKE_PROBE");
    out << "probe " << (probe ? probe : "") << '\n';
    // The desktop's permission to take the focus; "-" when unset.
    for (const char *name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char *value = std::getenv(name);
        out << name << ' ' << (value ? value : "-") << '\n';
    }

    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary);
        file << out.str();
    }
    std::rename(temporary.c_str(), path.c_str());

    if (const char *sleepMs = std::getenv("ZELVANE_FAKE_SLEEP_MS")) {
        if (std::strcmp(sleepMs, "forever") == 0) {
            // Ended with the test, should it end first (a test that fails).
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() == 1)
                return 0;
            for (;;)
                pause();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleepMs)));
    }
    return 0;
}
