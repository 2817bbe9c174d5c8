// SPDX-License-Identifier: MIT
// Processes watched from outside, as the kernel accounts for them, for the bench's cases that
// start a fresh process: the program for one exchange, or a floor to hold it against.
//
//   usageOf(pid)               processor time (ns, all threads, from schedstat) and voluntary
//                              context switches (each a sleep and the wake-up that ends it)
//   startProcess(argv, env)    fork and exec with extra environment; stdout to a pipe if asked
//   endProcess(pid)            SIGTERM, then SIGKILL after a grace period; reaps it
//   waitUntil(done, limitMs)   polls done() every millisecond until it holds or time is up
//   XServer                    an Xvfb on a free display, ended with it
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct Usage {
    long long cpuNs = 0;
    long long wakeups = 0;
};

Usage usageOf(pid_t pid);

struct Started {
    pid_t pid = -1;
    int out = -1; // the read end of its stdout, when asked for; else stdout goes to /dev/null
};

Started startProcess(const std::vector<std::string>& argv,
                     const std::vector<std::pair<std::string, std::string>>& env, bool readOutput);
void endProcess(pid_t pid);

bool waitUntil(const std::function<bool()>& done, int limitMs);

// The bytes of a file, "" when it cannot be read.
std::string fileText(const std::string& path);

struct XServer {
    pid_t pid = -1;
    std::string display; // ":N"
    bool start();
    void stop();
    ~XServer() { stop(); }
};
