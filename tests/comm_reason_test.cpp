// SPDX-License-Identifier: MIT
// Why a port does not open: each kind of device that is not a usable serial port, mapped to
// COM1, and the one reason line OpenComm leaves for the program (and CheckCommDevice gives).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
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
        {folder + "/ttyUSB7", folder + "/ttyUSB7 ist nicht vorhanden", false},
        {"/dev/serial/by-id/usb-none-if00", "/dev/serial/by-id/usb-none-if00 ist nicht vorhanden",
         false},
        {folder, folder + " ist keine serielle Schnittstelle (ein Verzeichnis)", false},
        {file, file + " ist keine serielle Schnittstelle (eine gew\xF6hnliche Datei)", false},
        {"/dev/null", "/dev/null ist keine serielle Schnittstelle (kein Terminal)", false},
        {held.slave,
         held.slave + " wird von einem anderen Programm benutzt (Prozess " +
             std::to_string(holder.pid) + ")",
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
    EXPECT_EQ(ReasonOfLastOpen(), umlautAnsi + " ist nicht vorhanden");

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
