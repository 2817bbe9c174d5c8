// SPDX-License-Identifier: MIT
// A copy of the program started by a test: waiting, with a deadline, until it has come up.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

// Whether the process has a handler of its own for SIGTERM and sleeps waiting for events:
// it has come through its start and waits in its message loop, where a signal reaches it as
// the end of the session. Read from /proc.
inline bool sleepsInItsLoop(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream status(folder + "/status");
    bool catchesTerm = false;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            catchesTerm = (caught >> (SIGTERM - 1)) & 1;
        }
    }
    std::ifstream stat(folder + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t name = all.rfind(')'); // the command name may hold blanks
    char state = name != std::string::npos && name + 2 < all.size() ? all[name + 2] : '?';
    std::ifstream wchanFile(folder + "/wchan");
    std::string wchan;
    wchanFile >> wchan;
    // Where the kernel does not tell the wait channel, it says "0": the state alone counts.
    bool polling = wchan == "0" || wchan.empty() || wchan.find("poll") != std::string::npos;
    return catchesTerm && state == 'S' && polling;
}

// Waits until the process has slept in its loop at three looks 20 ms apart (a sleep during
// its start is shorter), or until the deadline; true when it does.
inline bool waitUntilInItsLoop(pid_t pid,
                               std::chrono::milliseconds deadline = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    int looks = 0;
    while (looks < 3) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        looks = sleepsInItsLoop(pid) ? looks + 1 : 0;
        usleep(20000);
    }
    return true;
}
