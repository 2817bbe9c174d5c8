// SPDX-License-Identifier: MIT
// The program as a process against profiles that are not what they seem: whatever is at the
// profile's path, the program starts within a second, SIGTERM ends it with exit code 0, and
// nothing is followed, replaced or lost; why the settings were not read or saved is said on
// standard error once.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "test_files.h"

namespace
{

// Root in a mount namespace of this test's own may mount a small tmpfs and read-only binds.
bool canMount()
{
    static const bool can = asRoot() && unshare(CLONE_NEWNS) == 0 &&
                            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return can;
}

struct Program {
    pid_t pid = -1;
    int err = -1; // the read end of its standard error
    std::string said;

    void start(const std::string& profile)
    {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 2);
            setenv("REVUVODI_WIN_INI", profile.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            std::string program = std::string(getenv("REVUVODI_BUILD_DIR")) + "/revuvodi";
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        err = pipeFds[0];
    }

    bool running() { return waitpid(pid, nullptr, WNOHANG) == 0; }

    // What it has written so far, without waiting for more.
    void readWhatIsThere()
    {
        pollfd p{err, POLLIN, 0};
        char chunk[512];
        for (ssize_t n; poll(&p, 1, 0) > 0 && (n = read(err, chunk, sizeof chunk)) > 0;)
            said.append(chunk, static_cast<std::size_t>(n));
    }

    // What it wrote before it ended.
    void drain()
    {
        char chunk[512];
        for (ssize_t n; (n = read(err, chunk, sizeof chunk)) > 0;)
            said.append(chunk, static_cast<std::size_t>(n));
    }

    // SIGTERM, then the exit status (-1 when it did not end normally within 5 s).
    int end()
    {
        kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                drain();
                close(err);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(50000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(err);
        return -1;
    }
};

const std::string settings =
    "[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nS27=4\r\nISDN_NR=012 345\r\n";

struct HostileCase {
    const char* name;
    std::function<bool(const std::string& folder, const std::string& path)> make;
    bool saysRead;
    bool saysWrite;
    const char* reason;                 // part of the stderr line, or nullptr
    bool saves;                         // the program saves its settings at the end
    std::vector<std::string> untouched; // relative to the folder
};

class ProgramHostile : public testing::Test
{
  protected:
    std::string root;
    std::vector<std::string> mounts;

    void SetUp() override
    {
        std::string pattern = "/tmp/revuvodi-hostile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        for (const std::string& m : mounts)
            umount2(m.c_str(), MNT_DETACH);
        removeTree(root);
    }
};

TEST_F(ProgramHostile, StartsEndsAndLeavesEverythingAsItWas)
{
    std::vector<std::string>* mountList = &mounts;
    const std::vector<HostileCase> cases = {
        {"fifo",
         [](auto&, auto& p) { return mkfifo(p.c_str(), 0600) == 0; },
         true,
         true,
         "FIFO",
         false,
         {"win.ini"}},
        {"socket",
         [](auto&, auto& p) { return bindSocketAt(p); },
         true,
         true,
         "Socket",
         false,
         {"win.ini"}},
        {"directory",
         [](auto&, auto& p) { return mkdir(p.c_str(), 0700) == 0; },
         true,
         true,
         "Ordner",
         false,
         {"win.ini"}},
        {"symlink to /dev/null",
         [](auto&, auto& p) { return symlink("/dev/null", p.c_str()) == 0; },
         true,
         true,
         nullptr,
         false,
         {"win.ini"}},
        {"device node",
         [](auto&, auto& p) {
             return asRoot() && mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         true,
         true,
         nullptr,
         false,
         {"win.ini"}},
        {"mode 000, not root",
         [](auto&, auto& p) {
             writeAll(p, settings);
             return !asRoot() && chmod(p.c_str(), 0) == 0;
         },
         true,
         true,
         nullptr,
         false,
         {"win.ini"}},
        {"read-only folder",
         [mountList](auto& f, auto& p) {
             writeAll(p, settings);
             if (!asRoot())
                 return chmod(f.c_str(), 0555) == 0;
             if (!canMount() || mount(f.c_str(), f.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return false;
             mountList->push_back(f);
             return mount(nullptr, f.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
                    0;
         },
         false,
         true,
         nullptr,
         false,
         {"win.ini"}},
        {"planted temporary names",
         [](auto& f, auto& p) {
             writeAll(p, settings);
             writeAll(f + "/victim", "victim\n");
             writeAll(p + ".tmp.AAAAAA", "planted\n");
             return symlink((f + "/victim").c_str(), (p + ".tmp").c_str()) == 0 &&
                    symlink((f + "/victim").c_str(), (p + ".tmp.BBBBBB").c_str()) == 0;
         },
         false,
         false,
         nullptr,
         true,
         {"win.ini.tmp", "win.ini.tmp.AAAAAA", "win.ini.tmp.BBBBBB", "victim"}},
        {"full file system",
         [mountList](auto& f, auto& p) {
             if (!canMount() || mount("tmpfs", f.c_str(), "tmpfs", 0, "size=64k") != 0)
                 return false;
             mountList->push_back(f);
             writeAll(p, settings);
             int fill = open((f + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
             std::string block(4096, 'x');
             while (write(fill, block.data(), block.size()) > 0) {
             }
             close(fill);
             return true;
         },
         false,
         true,
         std::strerror(ENOSPC),
         false,
         {"win.ini"}},
    };

    int n = 0;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root + "/" + std::to_string(n++);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/win.ini";
        if (!c.make(folder, path)) {
            std::printf("[ SKIPPED  ] row \"%s\" (not possible here)\n", c.name);
            continue;
        }
        std::vector<PathSeen> before;
        for (const std::string& name : c.untouched)
            before.push_back(PathSeen::of(folder + "/" + name));

        Program program;
        program.start(path);
        ASSERT_GT(program.pid, 0);
        EXPECT_TRUE(waitUntilInItsLoop(program.pid)) << "it does not come up";
        // Said while it starts: there before it waits for the user.
        program.readWhatIsThere();
        if (c.saysRead) {
            EXPECT_NE(program.said.find("nicht gelesen"), std::string::npos)
                << "no word at the start: " << program.said;
        }
        EXPECT_TRUE(program.running()) << "it runs once it has come up";
        EXPECT_EQ(program.end(), 0) << "SIGTERM ends it";

        EXPECT_EQ(occurrences(program.said, "nicht gelesen"), c.saysRead ? 1 : 0) << program.said;
        EXPECT_EQ(occurrences(program.said, "nicht gespeichert"), c.saysWrite ? 1 : 0)
            << program.said;
        if (c.reason != nullptr) {
            EXPECT_NE(program.said.find(c.reason), std::string::npos) << program.said;
        }
        for (std::size_t i = 0; i < c.untouched.size(); ++i)
            EXPECT_TRUE(PathSeen::of(folder + "/" + c.untouched[i]) == before[i]) << c.untouched[i];
        EXPECT_FALSE(PathSeen::of("/dev/null.lock").exists);
        if (c.saves) {
            EXPECT_NE(readAll(path).find("STYLE=5\r\n"), std::string::npos) << readAll(path);
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename();
            bool planted = false;
            for (const std::string& u : c.untouched)
                planted = planted || u == name;
            EXPECT_TRUE(planted || name.find(".tmp") == std::string::npos) << name;
        }
    }
}

// A profile that the user made read-only, in a folder that may be written: the program reads
// it and runs; at its end (SIGTERM, as a desktop session's end) the settings are not saved,
// that is said once with the path, and the file keeps its bytes, mode and inode, with no lock
// or temporary file beside it.
TEST_F(ProgramHostile, ReadOnlyProfileIsReadAndKept)
{
    const std::string path = root + "/win.ini";
    writeAll(path, settings);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const PathSeen before = PathSeen::of(path);

    // The program has read the profile (so its session signals are set) when it closes it.
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_CLOSE_NOWRITE), 0);
    Program program;
    program.start(path);
    ASSERT_GT(program.pid, 0);
    pollfd p{watch, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 5000), 1) << "the profile was read";
    close(watch);
    EXPECT_TRUE(program.running());
    EXPECT_EQ(program.end(), 0) << "SIGTERM ends it";

    EXPECT_EQ(occurrences(program.said, "nicht gelesen"), 0) << program.said;
    EXPECT_EQ(occurrences(program.said, "nicht gespeichert"), 1) << program.said;
    EXPECT_NE(program.said.find(path + ": ist schreibgesch\xC3\xBCtzt"), std::string::npos)
        << program.said;
    EXPECT_TRUE(PathSeen::of(path) == before) << "bytes, mode and inode as they were";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"win.ini"});
}

} // namespace
