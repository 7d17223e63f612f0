#pragma once

// A program run to its end by a benchmark: its wall time and its peak
// resident memory, its output dropped or written to a file.

#include "bench/BenchSupport.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace torvik::bench {

struct Run {
    double seconds = 0;
    long long peakBytes = 0; // the child's peak resident memory
};

// Throws unless the program ends with one of the exit statuses given (0:
// success; diff(1)-like programs answer 1 for "different").
inline Run measured(const QString &program, const QStringList &args, const QString &outputFile = {},
                    std::initializer_list<int> exitStatuses = {0})
{
    std::vector<std::string> words{program.toStdString()};
    for (const QString &arg : args)
        words.push_back(arg.toStdString());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = outputFile.toStdString();
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Stopwatch clock;
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(words[0] + " could not be started");
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        throw std::runtime_error(words[0] + " " + words[1] + " failed");
    bool expected = false;
    for (const int allowed : exitStatuses)
        expected |= WEXITSTATUS(status) == allowed;
    if (!expected)
        throw std::runtime_error(words[0] + " " + words[1] + " failed");
    return {clock.seconds(), (long long)usage.ru_maxrss * 1024};
}

} // namespace torvik::bench
