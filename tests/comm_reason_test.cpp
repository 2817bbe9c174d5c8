// SPDX-License-Identifier: MIT
// Why a port does not open: each kind of device that is not a usable serial port, mapped to
// COM1, and the one reason line OpenComm leaves for the program (and CheckCommDevice gives).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/comm.h"
#include "platform/profile.h"

namespace
{

// A pseudo-terminal whose slave is a real terminal device at a path of its own.
struct Pty {
    int master = -1;
    std::string slave;
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = ::ptsname(master);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
};

// Another process that holds COM1 open through the serial functions, as a second copy of the
// program would.
struct Holder {
    pid_t pid = -1;
    explicit Holder(const std::string& profile)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::prctl(PR_SET_NAME, "holder");
            PlatformSetProfilePath(profile.c_str());
            char result = OpenComm("COM1", 64, 64) >= 0 ? 'y' : 'n';
            if (::write(ready[1], &result, 1) != 1)
                ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char result = 'n';
        if (::read(ready[0], &result, 1) != 1 || result != 'y') {
            stop();
        }
        ::close(ready[0]);
    }
    void stop()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~Holder() { stop(); }
};

// What each reason ends with (Windows-1252).
const std::string notPresentNext = ": Kabel pr\xFC"
                                   "fen, siehe revuvodi --ports";
const std::string otherDeviceNext = ": ein serielles Ger\xE4t zuordnen, siehe revuvodi --ports";
const std::string inUseNext = ": dieses Programm beenden";

std::string ReasonOfLastOpen()
{
    char reason[400] = "unchanged";
    GetCommOpenReason(reason, sizeof reason);
    return reason;
}

class CommReason : public testing::Test
{
  protected:
    void SetUp() override
    {
        char dir[] = "/tmp/comm_reason_XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        folder = dir;
        profile = folder + "/win.ini";
        PlatformSetProfilePath(profile.c_str());
    }
    void TearDown() override
    {
        PlatformSetProfilePath(nullptr);
        std::string clean = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(clean.c_str()), 0);
    }
    void map(const std::string& device)
    {
        ASSERT_TRUE(WriteProfileString("SerialDevices", "COM1", device.c_str()));
    }

    std::string folder;
    std::string profile;
};

TEST_F(CommReason, EachFailureNamesTheDeviceAndWhy)
{
    Pty held;
    ASSERT_FALSE(held.slave.empty());
    Pty locked;
    ASSERT_FALSE(locked.slave.empty());
    std::string file = folder + "/notes.txt";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    map(held.slave);
    Holder holder(profile);
    ASSERT_GT(holder.pid, 0) << "the other process holds the port";
    bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(locked.slave.c_str(), 0), 0);

    struct Case {
        std::string device;
        std::string reason; // Windows-1252
        bool skip;
    };
    const Case cases[] = {
        {folder + "/ttyUSB7", folder + "/ttyUSB7 ist nicht vorhanden" + notPresentNext, false},
        {"/dev/serial/by-id/usb-none-if00",
         "/dev/serial/by-id/usb-none-if00 ist nicht vorhanden" + notPresentNext, false},
        {folder, folder + " ist keine serielle Schnittstelle (ein Verzeichnis)" + otherDeviceNext,
         false},
        {file,
         file + " ist keine serielle Schnittstelle (eine gew\xF6hnliche Datei)" + otherDeviceNext,
         false},
        {"/dev/null",
         "/dev/null ist keine serielle Schnittstelle (kein Terminal)" + otherDeviceNext, false},
        {held.slave,
         held.slave + " wird von einem anderen Programm benutzt (Prozess " +
             std::to_string(holder.pid) + ", holder)" + inUseNext,
         false},
        // root opens a device whatever its mode says
        {locked.slave,
         "keine Berechtigung f\xFCr " + locked.slave +
             ": Benutzer zur Gruppe dialout hinzuf\xFCgen und neu anmelden",
         root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        if (c.skip) {
            std::printf("(skipped as root: %s)\n", c.device.c_str());
            continue;
        }
        map(c.device);
        EXPECT_LT(OpenComm("COM1", 64, 64), 0);
        EXPECT_EQ(ReasonOfLastOpen(), c.reason);
        char reason[400] = {};
        EXPECT_LT(CheckCommDevice(c.device.c_str(), reason, sizeof reason), 0);
        EXPECT_EQ(std::string(reason), c.reason);
    }

    // A path with a letter beyond ASCII: Windows-1252 in the profile, UTF-8 on the disk.
    const std::string umlautAnsi = folder + "/Ger\xE4t";
    map(umlautAnsi);
    EXPECT_LT(OpenComm("COM1", 64, 64), 0);
    EXPECT_EQ(ReasonOfLastOpen(), umlautAnsi + " ist nicht vorhanden" + notPresentNext);

    // A free terminal opens, and leaves no reason behind; also by a name beyond ASCII.
    Pty free;
    ASSERT_EQ(::symlink(free.slave.c_str(), (folder + "/Ger\xC3\xA4t").c_str()), 0);
    int byName = OpenComm("COM1", 64, 64);
    EXPECT_GE(byName, 0) << ReasonOfLastOpen();
    CloseComm(byName);
    map(free.slave);
    int id = OpenComm("COM1", 64, 64);
    EXPECT_GE(id, 0);
    EXPECT_EQ(ReasonOfLastOpen(), "");
    char reason[400] = "unchanged";
    EXPECT_EQ(CheckCommDevice(free.slave.c_str(), reason, sizeof reason), IE_OPEN)
        << "held by this process now";
    CloseComm(id);
}

// A UUCP lock file, as other serial programs leave them, that names a live process.
struct LockFile {
    std::string path;
    LockFile(const std::string& name, pid_t pid) : path("/run/lock/LCK.." + name)
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (f == nullptr) {
            path.clear();
            return;
        }
        std::fprintf(f, "%10d\n", static_cast<int>(pid));
        std::fclose(f);
    }
    ~LockFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

// A process that lives until the test ends it, under the name "sleep": the constructor
// returns once the exec has happened (the pipe closes with it).
struct Sleeper {
    pid_t pid = -1;
    Sleeper()
    {
        int execed[2];
        if (::pipe2(execed, O_CLOEXEC) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(execed[1]);
        char byte;
        while (::read(execed[0], &byte, 1) > 0) {
        }
        ::close(execed[0]);
    }
    ~Sleeper()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The lock is looked for under every name the device goes by, not only the one it resolves to:
// the path as mapped, a link on the way, and the device itself.
TEST_F(CommReason, ALockFileUnderAnyNameOfTheDeviceMeansInUse)
{
    if (::access("/run/lock", W_OK) != 0)
        GTEST_SKIP() << "/run/lock is not writable here";
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    const std::string byId = "usb-Test_Adapter_A1-if00-port0";
    ASSERT_EQ(::symlink(pty.slave.c_str(), (folder + "/" + byId).c_str()), 0);
    const std::string mapped = folder + "/adapter";
    ASSERT_EQ(::symlink(byId.c_str(), mapped.c_str()), 0);
    map(mapped);
    Sleeper other;
    ASSERT_GT(other.pid, 0);

    const std::string device = pty.slave.substr(pty.slave.find_last_of('/') + 1);
    for (const std::string& name : {std::string("adapter"), byId, device}) {
        SCOPED_TRACE(name);
        LockFile lock(name, other.pid);
        ASSERT_FALSE(lock.path.empty());
        EXPECT_LT(OpenComm("COM1", 64, 64), 0);
        EXPECT_EQ(ReasonOfLastOpen(), mapped +
                                          " wird von einem anderen Programm benutzt (Prozess " +
                                          std::to_string(other.pid) + ", sleep)" + inUseNext);
    }

    // A lock whose process has gone is stale: the port opens.
    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    LockFile stale(byId, gone);
    int id = OpenComm("COM1", 64, 64);
    EXPECT_GE(id, 0) << ReasonOfLastOpen();
    CloseComm(id);
}

// A terminal left exclusive by a program that has gone (killed before it could give the
// terminal back) refuses every open, while no program has it locked: the reason says so and
// what frees it. Root passes the exclusive flag, so the check runs as another user then.
TEST_F(CommReason, ALockedTerminalThatNoProgramHoldsSaysWhatFreesIt)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    int fd = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ioctl(fd, TIOCEXCL), 0);
    ASSERT_EQ(::chmod(pty.slave.c_str(), 0666), 0);
    ::close(fd); // without TIOCNXCL, as a killed program does

    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    pid_t checker = ::fork();
    if (checker == 0) {
        ::close(answer[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(1);
        char reason[400] = {};
        int result = CheckCommDevice(pty.slave.c_str(), reason, sizeof reason);
        std::string said = std::to_string(result) + " " + reason;
        ::_exit(::write(answer[1], said.data(), said.size()) == static_cast<ssize_t>(said.size())
                    ? 0
                    : 1);
    }
    ::close(answer[1]);
    std::string said;
    char chunk[256];
    for (ssize_t n; (n = ::read(answer[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<std::size_t>(n));
    ::close(answer[0]);
    int status = 0;
    ::waitpid(checker, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(said, std::to_string(IE_OPEN) + " " + pty.slave +
                        " ist gesperrt, aber kein Programm hat es belegt: den Adapter ab- und "
                        "wieder anstecken oder das Programm neu starten, das die Schnittstelle "
                        "bereitstellt; ein hart beendeter revuvodi kann sie so hinterlassen");
}

TEST_F(CommReason, NamesThatLeadNowhere)
{
    struct Case {
        const char* name;
        const char* profileLine; // COM name and device written first, or nullptr
        const char* reason;
    };
    const Case cases[] = {
        {"LPT1", nullptr, "LPT1 ist kein Schnittstellenname (COM1 bis COM9)"},
        {"COM5", nullptr, "COM5 ist kein Ger\xE4t zugeordnet ([SerialDevices] im Profil)"},
        {"COM2", "", "COM2 ist kein Ger\xE4t zugeordnet ([SerialDevices] im Profil)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.profileLine != nullptr)
            WriteProfileString("SerialDevices", c.name, c.profileLine);
        EXPECT_LT(OpenComm(c.name, 64, 64), 0);
        EXPECT_EQ(ReasonOfLastOpen(), c.reason);
    }
}

TEST_F(CommReason, DeviceOfAComNameAndWhereItComesFrom)
{
    map("/dev/serial/by-id/usb-adapter-if00");
    char device[64] = {};
    EXPECT_EQ(GetCommDevice("com1", device, sizeof device), 2);
    EXPECT_STREQ(device, "/dev/serial/by-id/usb-adapter-if00");
    EXPECT_EQ(GetCommDevice("COM3", device, sizeof device), 1);
    EXPECT_STREQ(device, "/dev/ttyS2");
    char small[8] = {};
    EXPECT_EQ(GetCommDevice("COM1", small, sizeof small), 2);
    EXPECT_STREQ(small, "/dev/se") << "bounded by the buffer";
    EXPECT_EQ(GetCommDevice("COM12", device, sizeof device), 0);
    EXPECT_STREQ(device, "");
}

} // namespace
