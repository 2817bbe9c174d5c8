// SPDX-License-Identifier: MIT
// The writer tools that the tests start as processes of their own (history_writer,
// profile_writer), both sides of how one is started: a writer begins once its standard input
// reaches its end, so that several begin at once, and when its descriptor 3 is open it tells
// of its first write with one byte there, so that a test knows it is running.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

// The test's side.

// Starts the writer args[0] with the rest as its arguments, stdinFd as its standard input
// and startedFd as its descriptor 3 (-1: none). The process id, or -1.
inline pid_t startWriterProcess(std::vector<std::string> args, int stdinFd, int startedFd)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(stdinFd, 0);
        if (startedFd >= 0)
            dup2(startedFd, 3);
        else
            close(3);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The same on a standard input that ends at once: the writer begins without waiting.
inline pid_t startWriterProcessNow(std::vector<std::string> args, int startedFd)
{
    int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = startWriterProcess(std::move(args), devNull, startedFd);
    close(devNull);
    return pid;
}

// Waits for the process to end: its exit status, or -1 when it did not exit by itself.
inline int exitCode(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The writer's side.

// Returns once the standard input has reached its end (or cannot be read).
inline void waitForStartSignal()
{
    for (;;) {
        char c;
        ssize_t n = read(0, &c, 1);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        break;
    }
}

// After the first write: one byte to descriptor 3 when it is open, which then is closed.
inline void tellStarted()
{
    if (fcntl(3, F_GETFD) != -1) {
        (void)!write(3, "+", 1);
        close(3);
    }
}
