// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Launch latency: from the OK handler's call into the launch layer to the
// encoder having exec'd (posix_spawnp returns once the child has exec'd, or
// with the exec's error), beside a plain posix_spawnp of the same program; with
// the program small, and again with 64 MB of touched memory. Also checks that
// 1,000 launches leave memory, descriptors, threads and processes as they were.

#include "launch.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::vector<char> ballast;

void touchBallast(std::size_t megabytes)
{
    ballast.assign(megabytes << 20, 1);
    for (std::size_t i = 0; i < ballast.size(); i += 4096)
        ballast[i] = static_cast<char>(i);
}

long statusValue(const char *key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    }
    return -1;
}

int countEntries(const char *folder)
{
    int n = 0;
    if (DIR *dir = opendir(folder)) {
        while (const dirent *entry = readdir(dir))
            n += entry->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

int countChildren()
{
    int n = 0;
    const std::string self = std::to_string(getpid());
    if (DIR *dir = opendir("/proc")) {
        while (const dirent *entry = readdir(dir)) {
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string text;
            if (!std::getline(stat, text))
                continue;
            const auto close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(text.substr(close + 2));
            std::string state, ppid;
            rest >> state >> ppid;
            n += ppid == self;
        }
        closedir(dir);
    }
    return n;
}

// The encoder stand-in: TAVIK.EXE first on PATH, a program that exits at once.
void setUpPath()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const std::string folder = "/tmp/zelvane-bench-bin";
    mkdir(folder.c_str(), 0755);
    const std::string link = folder + "/TAVIK.EXE";
    unlink(link.c_str());
    if (symlink("/bin/true", link.c_str()) != 0)
        std::perror("symlink");
    setenv("PATH", (folder + ":" + getenv("PATH")).c_str(), 1);
}

void BM_Launcher(benchmark::State &state)
{
    setUpPath();
    touchBallast(static_cast<std::size_t>(state.range(0)));
    const auto launcher = zelvane::makeSystemLauncher();
    for (auto _ : state) {
        auto failure = zelvane::startEncoder(*launcher, "notes.txt");
        benchmark::DoNotOptimize(failure);
    }
    ballast.clear();
    ballast.shrink_to_fit();
}

void BM_PlainPosixSpawnp(benchmark::State &state)
{
    setUpPath();
    touchBallast(static_cast<std::size_t>(state.range(0)));
    const auto launcher = zelvane::makeSystemLauncher(); // the kernel reaps the children
    char program[] = "TAVIK.EXE", argument[] = "notes.txt";
    char *argv[] = {program, argument, nullptr};
    for (auto _ : state) {
        pid_t pid;
        benchmark::DoNotOptimize(posix_spawnp(&pid, program, nullptr, nullptr, argv, environ));
    }
    ballast.clear();
    ballast.shrink_to_fit();
}

void BM_LauncherNotFound(benchmark::State &state)
{
    setUpPath();
    const auto launcher = zelvane::makeSystemLauncher();
    const std::string path = getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    for (auto _ : state) {
        auto failure = launcher->start("TAVIK.EXE notes.txt", {});
        benchmark::DoNotOptimize(failure);
    }
    setenv("PATH", path.c_str(), 1);
}

// 1,000 launches: the process looks the same afterwards.
void BM_ThousandLaunchesLeaveNothing(benchmark::State &state)
{
    setUpPath();
    const auto launcher = zelvane::makeSystemLauncher();
    for (int i = 0; i < 50; ++i)
        zelvane::startEncoder(*launcher, "warm-up");
    usleep(200000);
    const long rss = statusValue("VmRSS:"), threads = statusValue("Threads:");
    const int fds = countEntries("/proc/self/fd");
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            zelvane::startEncoder(*launcher, "notes.txt");
    }
    usleep(300000); // the last children end
    state.counters["rss_growth_kib"] = static_cast<double>(statusValue("VmRSS:") - rss);
    state.counters["fd_growth"] = countEntries("/proc/self/fd") - fds;
    state.counters["thread_growth"] = static_cast<double>(statusValue("Threads:") - threads);
    state.counters["children_left"] = countChildren();
}

} // namespace

BENCHMARK(BM_Launcher)->Arg(0)->Arg(64)->MinWarmUpTime(0.5)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainPosixSpawnp)->Arg(0)->Arg(64)->MinWarmUpTime(0.5)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LauncherNotFound)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ThousandLaunchesLeaveNothing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
