#pragma once

// The application-data folder is fixed when a program loads, so a benchmark
// measures a child process of itself started with a private home, working
// folder and offscreen platform; the folder goes when the child ends.

#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

inline bool isPrivateHomeChild()
{
    return std::getenv("VELMARIX_BENCH_CHILD") != nullptr;
}

// Runs this program again as the child; returns the child's exit status.
inline int runInPrivateHome(const char* name, char** argv)
{
    std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string home = pattern;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // A benchmark stopped from outside stops measuring: its child would
        // go on through the later phases, loading whatever runs next.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(1);
        setenv("VELMARIX_BENCH_CHILD", "1", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (chdir(home.c_str()) != 0)
            _exit(1);
        execv("/proc/self/exe", argv);
        _exit(1);
    }
    int status = 1;
    waitpid(child, &status, 0);
    QDir(QString::fromStdString(home)).removeRecursively();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// A benchmark's main(): `run` measures in the child with a private home,
// the parent only starts it and passes its exit status on.
inline int benchmarkMain(const char* name, int argc, char** argv, int (*run)(int, char**))
{
    return isPrivateHomeChild() ? run(argc, argv) : runInPrivateHome(name, argv);
}
