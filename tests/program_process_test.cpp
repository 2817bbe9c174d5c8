// SPDX-License-Identifier: MIT
// The program as a process: it starts, runs beside a second copy, and saves its settings
// when it is ended by a signal, with exit code 0.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "test_files.h"

namespace
{

// Runs the built program as a child process on a temporary profile and judges it by its exit
// status and by what that file holds afterwards. Each test writes the profile, starts a copy,
// waits until the copy is in its loop and then ends it. The saved text is read only after end()
// has returned, when the process is gone and its save is finished.
struct ProgramCopy {
    pid_t pid = -1;

    void start(const std::string& profile)
    {
        pid = fork();
        if (pid == 0) {
            setenv("REVUVODI_WIN_INI", profile.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            std::string program = std::string(getenv("REVUVODI_BUILD_DIR")) + "/revuvodi";
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves without running the exit handlers or
            // flushing the buffers inherited from the test process; end() then returns 127.
            _exit(127);
        }
    }

    // SIGTERM, then the exit status (-1 when it did not end normally within 10 s).
    int end()
    {
        kill(pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            usleep(50000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
};

class ProgramProcess : public testing::Test
{
  protected:
    std::string profile;

    void SetUp() override
    {
        char name[] = "/tmp/revuvodi-process-XXXXXX";
        // mkstemp writes the unique name into the array itself and creates the file empty.
        int fd = mkstemp(name);
        close(fd);
        profile = name;
    }
    void TearDown() override
    {
        std::remove(profile.c_str());
        std::remove((profile + ".lock").c_str());
    }

    // The temporary stream closes at the end of the statement, so the text is on file before a
    // copy starts.
    void write(const std::string& text) { std::ofstream(profile, std::ios::binary) << text; }

    bool contains(const std::string& line)
    {
        return readAll(profile).find(line) != std::string::npos;
    }
};

TEST_F(ProgramProcess, SigtermSavesTheSettingsAndExitsWithZero)
{
    write("[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nS27=4\r\nS28=2\r\nISDN_NR=012 345\r\n");
    ProgramCopy copy;
    copy.start(profile);
    EXPECT_TRUE(waitUntilInItsLoop(copy.pid));
    EXPECT_EQ(copy.end(), 0);
    // The profile written above has no STYLE line, so finding one shows that the program saved.
    EXPECT_TRUE(contains("STYLE=5\r\n")) << readAll(profile);
    EXPECT_TRUE(contains("DISPSTYLE=0\r\n"));
    EXPECT_TRUE(contains("SIZE=10 10 "));
    EXPECT_TRUE(contains("S27=4\r\n"));
    EXPECT_TRUE(contains("S28=2\r\n"));
    EXPECT_TRUE(contains("ISDN_NR=012 345\r\n"));
}

TEST_F(ProgramProcess, TwoCopiesRunAndEachSavesWhenItEnds)
{
    write("[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nDISPSTYLE=0\r\n");
    ProgramCopy first;
    first.start(profile);
    EXPECT_TRUE(waitUntilInItsLoop(first.pid));
    // The second copy starts with the small buttons.
    std::string text = readAll(profile);
    text.replace(text.find("DISPSTYLE=0"), 11, "DISPSTYLE=1");
    write(text);
    ProgramCopy second;
    second.start(profile);
    EXPECT_TRUE(waitUntilInItsLoop(second.pid));
    // A result of 0 means still running. A copy that had ended would be reaped here and end()
    // could no longer collect its status, so the test stops.
    ASSERT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0) << "the first copy still runs";
    ASSERT_EQ(waitpid(second.pid, nullptr, WNOHANG), 0) << "the second copy runs beside it";

    // The file says DISPSTYLE=1 at this point, so a 0 can only come from the first copy's save,
    // and the later 1 only from the second's.
    EXPECT_EQ(first.end(), 0);
    EXPECT_TRUE(contains("DISPSTYLE=0\r\n")) << readAll(profile);
    EXPECT_EQ(second.end(), 0);
    EXPECT_TRUE(contains("DISPSTYLE=1\r\n")) << readAll(profile);
}

} // namespace
