// SPDX-License-Identifier: MIT
// Processes watched from outside: /proc's accounting of every thread, fork and exec, Xvfb.
#include "outside_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Starts child processes and measures them through /proc. startProcess returns a pid that usageOf
// can sample while the process lives and that endProcess must finally reap, polling through
// waitUntil. XServer does the same for an Xvfb, whose display number arrives over a pipe. Pids of
// zero or below mean no process, and usageOf, endProcess and XServer::stop then do nothing.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// schedstat's first figure is the time on a processor in nanoseconds, exact, where stat's
// utime and stime count whole clock ticks of 10 ms.
Usage usageOf(pid_t pid)
{
    Usage usage;
    if (pid <= 0)
        return usage;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr)
        return usage;
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = tasks + "/" + entry->d_name;
        // atoll stops at the first space, so just the first figure is added; a thread that ended
        // since the listing reads as "" and adds 0.
        usage.cpuNs += std::atoll(fileText(task + "/schedstat").c_str());
        std::string status = fileText(task + "/status");
        // The leading newline keeps the search from matching inside "nonvoluntary_ctxt_switches:".
        // The pattern is 25 characters long, hence the offset to the number.
        std::size_t at = status.find("\nvoluntary_ctxt_switches:");
        if (at != std::string::npos)
            usage.wakeups += std::atoll(status.c_str() + at + 25);
    }
    closedir(folder);
    return usage;
}

Started startProcess(const std::vector<std::string>& argv,
                     const std::vector<std::pair<std::string, std::string>>& env, bool readOutput)
{
    Started started;
    // Everything the child needs is made before the fork: the bench has threads of Qt's.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        std::string name(*variable, std::strcspn(*variable, "="));
        bool replaced = false;
        for (const auto& given : env)
            replaced = replaced || given.first == name;
        if (!replaced)
            environment.emplace_back(*variable);
    }
    for (const auto& [name, value] : env)
        environment.push_back(name + "=" + value);
    // Pointers are taken only once environment is complete, since its growth could move the
    // strings.
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    int out[2] = {-1, -1};
    if (quiet < 0 || (readOutput && pipe2(out, O_CLOEXEC) != 0)) {
        if (quiet >= 0)
            close(quiet);
        return started;
    }
    started.pid = fork();
    if (started.pid == 0) {
        // dup2's copies do not inherit O_CLOEXEC, so they survive execve while the originals
        // close.
        dup2(readOutput ? out[1] : quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(quiet);
    if (readOutput) {
        // With the parent's write end closed, the reader sees end of file once the child's side is
        // closed.
        close(out[1]);
        started.out = out[0];
        fcntl(started.out, F_SETFL, O_NONBLOCK);
    }
    return started;
}

void endProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // WNOHANG gives 0 while the process still runs; the call that returns pid has also reaped it.
    bool gone = waitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 5000);
    if (!gone) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool waitUntil(const std::function<bool()>& done, int limitMs)
{
    for (int waited = 0; waited < limitMs; ++waited) {
        if (done())
            return true;
        ::poll(nullptr, 0, 1);
    }
    // One last check after the limit, so done() runs even when limitMs is 0.
    return done();
}

bool XServer::start()
{
    // No O_CLOEXEC here: Xvfb must inherit the write end to report its display number.
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    pid = fork();
    if (pid == 0) {
        close(ready[0]);
        std::string fd = std::to_string(ready[1]);
        int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
               "1280x1024x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Otherwise the read below would never end if Xvfb exits without writing a number.
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (pid < 0 || number.empty())
        return false;
    display = ":" + number;
    return true;
}

void XServer::stop()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        // Makes a second stop(), such as the destructor's, harmless.
        pid = -1;
    }
}
