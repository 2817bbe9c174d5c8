// SPDX-License-Identifier: MIT
// Serial ports against a real pseudo-terminal: the test holds the master side, the port under
// test is the slave, mapped to COM1 through a temporary profile.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/comm.h"
#include "platform/profile.h"
#include "platform/testhooks.h"

namespace
{

void Nap(int ms)
{
    ::poll(nullptr, 0, ms);
}

std::string Bytes(int count, int seed)
{
    std::string s(static_cast<std::size_t>(count), '\0');
    for (int i = 0; i < count; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>((i * 7 + seed) & 0xff);
    return s;
}

// A child that only sleeps: a process id that is alive for as long as the test wants.
struct Sleeper {
    pid_t pid = -1;
    Sleeper()
    {
        pid = ::fork();
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~Sleeper()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// A UUCP lock file for the test's lifetime; refuses to touch one that is already there.
struct UucpLock {
    std::string path;
    bool made = false;
    UucpLock(const std::string& device, pid_t pid)
    {
        path = "/run/lock/LCK.." + device.substr(device.find_last_of('/') + 1);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        char text[16];
        int n = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
        made = ::write(fd, text, static_cast<std::size_t>(n)) == n;
        ::close(fd);
    }
    ~UucpLock()
    {
        if (made)
            ::unlink(path.c_str());
    }
};

class CommTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        slavePath = ::ptsname(master);
        // Held open so that the test can see the slave's settings with tcgetattr.
        slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(slave, 0);

        char name[] = "/tmp/comm_test_XXXXXX";
        int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        profilePath = name;
        WriteProfile("[SerialDevices]\nCOM1=" + slavePath + "\nCOM2=" + slavePath + "\n");
        PlatformSetProfilePath(profilePath.c_str());
    }
    void TearDown() override
    {
        for (int id = 0; id < 32; ++id) // what a failed assertion left open
            CloseComm(id);
        PlatformSetProfilePath(nullptr);
        ::unlink(profilePath.c_str());
        if (slave >= 0)
            ::close(slave);
        CloseMaster();
    }

    void WriteProfile(const std::string& text)
    {
        FILE* f = std::fopen(profilePath.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    void CloseMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    // Everything the port sends, up to `count` bytes or until the line stays quiet.
    std::string MasterRead(std::size_t count, int quietMs = 200)
    {
        std::string got;
        char chunk[4096];
        while (got.size() < count) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            ssize_t n = ::read(master, chunk, std::min(sizeof chunk, count - got.size()));
            if (n <= 0)
                break;
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }
    void MasterWrite(const std::string& bytes)
    {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads until `count` bytes came or a second passed, sleeping between empty reads.
    std::string PortRead(int id, std::size_t count)
    {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        char chunk[512];
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            int n = ReadComm(id, chunk, sizeof chunk);
            if (n > 0)
                got.append(chunk, static_cast<std::size_t>(n));
            else
                Nap(1);
        }
        return got;
    }

    int master = -1;
    int slave = -1;
    std::string slavePath;
    std::string profilePath;
};

// Lower case, so that ctest -R comm finds these with the rest of the comm tests.
using comm_pty = CommTest;

TEST_F(comm_pty, NamesMapThroughTheProfile)
{
    int id = OpenComm("com1:", 1024, 1024);
    ASSERT_GE(id, 0);
    EXPECT_EQ(WriteComm(id, "AT\r", 3), 3);
    EXPECT_EQ(MasterRead(3), "AT\r");
    EXPECT_EQ(CloseComm(id), 0);

    EXPECT_EQ(OpenComm("COM7", 1024, 1024), IE_BADID); // no default for COM5..COM9
    for (const char* bad : {"COM0", "COM10", "LPT1", "COM", "", "COM1::"})
        EXPECT_EQ(OpenComm(bad, 1024, 1024), IE_BADID) << bad;
    EXPECT_EQ(OpenComm("COM1", 0, 1024), IE_MEMORY);
}

TEST_F(comm_pty, UnmappedComOneFallsBackToFirstSerialDevice)
{
    WriteProfile("[SerialDevices]\nCOM3=/dev/nonexistent-tty\n");
    EXPECT_EQ(OpenComm("COM3", 64, 64), IE_HARDWARE);
    // A lock file held by a live process refuses the port before the device is touched, so
    // the default shows without depending on this machine's hardware.
    Sleeper holder;
    UucpLock lock("/dev/ttyS0", holder.pid);
    if (!lock.made)
        GTEST_SKIP() << "cannot place " << lock.path;
    EXPECT_EQ(OpenComm("COM1", 64, 64), IE_OPEN);
}

TEST_F(comm_pty, OpensRaw8N2At9600AndAppliesSettings)
{
    int id = OpenComm("COM1", 256, 256);
    ASSERT_GE(id, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CSTOPB | CLOCAL | CREAD),
              static_cast<tcflag_t>(CSTOPB | CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));

    DCB dcb{};
    ASSERT_EQ(GetCommState(id, &dcb), 0);
    EXPECT_EQ(dcb.Id, id);
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);

    // The pty keeps speed, stop bits, PARODD and CMSPAR but always reports CS8 without
    // PARENB, so word size and parity enable are what it cannot show.
    struct Case {
        UINT baud;
        BYTE size;
        BYTE parity;
        BYTE stop;
        speed_t code;
        tcflag_t flags;
    };
    const Case cases[] = {
        {19200, 8, NOPARITY, ONESTOPBIT, B19200, 0},
        {9600, 8, NOPARITY, TWOSTOPBITS, B9600, CSTOPB},
        {2400, 7, EVENPARITY, ONESTOPBIT, B2400, 0},
        {1200, 7, ODDPARITY, TWOSTOPBITS, B1200, PARODD | CSTOPB},
        {115200, 6, MARKPARITY, ONESTOPBIT, B115200, PARODD | CMSPAR},
        {300, 5, SPACEPARITY, ONE5STOPBITS, B300, CMSPAR | CSTOPB},
        {4000000, 8, NOPARITY, ONESTOPBIT, B4000000, 0},
    };
    constexpr tcflag_t mask = PARODD | CMSPAR | CSTOPB;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        DCB set{static_cast<BYTE>(id), c.baud, c.size, c.parity, c.stop};
        ASSERT_EQ(SetCommState(&set), 0);
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.code);
        EXPECT_EQ(cfgetispeed(&t), c.code);
        EXPECT_EQ(t.c_cflag & mask, c.flags);
        ASSERT_EQ(GetCommState(id, &dcb), 0);
        EXPECT_EQ(dcb.BaudRate, c.baud);
        EXPECT_EQ(dcb.StopBits, c.stop == ONESTOPBIT ? ONESTOPBIT : TWOSTOPBITS);
    }

    // A rate without a B constant goes through termios2.
    DCB odd{static_cast<BYTE>(id), 250000, 8, NOPARITY, ONESTOPBIT};
    ASSERT_EQ(SetCommState(&odd), 0);
    ASSERT_EQ(GetCommState(id, &dcb), 0);
    EXPECT_EQ(dcb.BaudRate, 250000u);

    DCB good{static_cast<BYTE>(id), 19200, 8, NOPARITY, TWOSTOPBITS};
    ASSERT_EQ(SetCommState(&good), 0);
    struct Bad {
        DCB dcb;
        int result;
    };
    const Bad bad[] = {
        {{static_cast<BYTE>(id), 0, 8, NOPARITY, ONESTOPBIT}, IE_BAUDRATE},
        {{static_cast<BYTE>(id), 9600, 4, NOPARITY, ONESTOPBIT}, IE_BYTESIZE},
        {{static_cast<BYTE>(id), 9600, 9, NOPARITY, ONESTOPBIT}, IE_BYTESIZE},
        {{static_cast<BYTE>(id), 9600, 8, 5, ONESTOPBIT}, IE_DEFAULT},
        {{static_cast<BYTE>(id), 9600, 8, NOPARITY, 3}, IE_DEFAULT},
        {{static_cast<BYTE>(id + 1), 9600, 8, NOPARITY, ONESTOPBIT}, IE_BADID},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.result);
        EXPECT_EQ(SetCommState(&b.dcb), b.result);
        ASSERT_EQ(GetCommState(id, &dcb), 0);
        EXPECT_EQ(dcb.BaudRate, 19200u); // a refused state changes nothing
        EXPECT_EQ(dcb.ByteSize, 8);
        EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    }
    EXPECT_EQ(GetCommState(id + 1, &dcb), IE_BADID);
    EXPECT_EQ(CloseComm(id), 0);
    EXPECT_EQ(GetCommState(id, &dcb), IE_BADID);
}

TEST(comm_dcb, ParsesDefinitions)
{
    struct Case {
        const char* text;
        UINT baud;
        BYTE parity;
        BYTE size;
        BYTE stop;
    };
    const Case good[] = {
        {"COM2:9600,N,8,2", 9600, NOPARITY, 8, TWOSTOPBITS},
        {"com1:19200,e,7,1", 19200, EVENPARITY, 7, ONESTOPBIT},
        {"9600,n,8,1", 9600, NOPARITY, 8, ONESTOPBIT},
        {"COM3: 2400 , O , 7 , 1.5", 2400, ODDPARITY, 7, ONE5STOPBITS},
        {"115200,M,5,2", 115200, MARKPARITY, 5, TWOSTOPBITS},
        {"300,S,6,1", 300, SPACEPARITY, 6, ONESTOPBIT},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.text);
        DCB dcb{5, 1, 1, 9, 9};
        ASSERT_EQ(BuildCommDCB(c.text, &dcb), 0);
        EXPECT_EQ(dcb.Id, 5);
        EXPECT_EQ(dcb.BaudRate, c.baud);
        EXPECT_EQ(dcb.Parity, c.parity);
        EXPECT_EQ(dcb.ByteSize, c.size);
        EXPECT_EQ(dcb.StopBits, c.stop);
    }
    for (const char* text : {"", "COM2:", "COM2:9600,N,8", "COM2:9600,N,8,2,X", "fast,N,8,1",
                             "9600,X,8,1", "9600,N,9,1", "9600,N,4,1", "9600,N,8,3", "0,N,8,1",
                             "9600,,8,1", "LPT1:9600,N,8,1", "-9600,N,8,1", "9600,N,8,1.2"}) {
        SCOPED_TRACE(text);
        DCB dcb{5, 1, 1, 9, 9};
        EXPECT_EQ(BuildCommDCB(text, &dcb), -1);
        EXPECT_EQ(dcb.Id, 5);
        EXPECT_EQ(dcb.BaudRate, 1u);
        EXPECT_EQ(dcb.ByteSize, 1);
        EXPECT_EQ(dcb.Parity, 9);
        EXPECT_EQ(dcb.StopBits, 9);
    }
    EXPECT_EQ(BuildCommDCB(nullptr, nullptr), -1);
}

TEST_F(comm_pty, PortIsExclusive)
{
    int id = OpenComm("COM1", 64, 64);
    ASSERT_GE(id, 0);
    EXPECT_EQ(OpenComm("COM1", 64, 64), IE_OPEN);
    EXPECT_EQ(OpenComm("COM2", 64, 64), IE_OPEN); // the same device under another name
    EXPECT_EQ(CloseComm(id), 0);
    EXPECT_EQ(CloseComm(id), -1);

    // Another process holds it through OpenComm, then through a bare flock.
    for (bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "flock" : "OpenComm");
        int ready[2], release[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(release), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            int fd = -1;
            int port = -1;
            if (bare)
                fd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            else
                port = OpenComm("COM1", 64, 64);
            bool held = bare ? fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 : port >= 0;
            char c = held ? '1' : '0';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1);
            if (port >= 0)
                CloseComm(port);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, '1');
        EXPECT_EQ(OpenComm("COM1", 64, 64), IE_OPEN);
        ::close(release[1]);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        id = OpenComm("COM1", 64, 64);
        EXPECT_GE(id, 0);
        EXPECT_EQ(CloseComm(id), 0);
    }

    // A UUCP lock counts while its process lives.
    pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    {
        UucpLock stale(slavePath, dead);
        if (stale.made) {
            id = OpenComm("COM1", 64, 64);
            EXPECT_GE(id, 0);
            EXPECT_EQ(CloseComm(id), 0);
        }
    }
    Sleeper holder;
    UucpLock live(slavePath, holder.pid);
    if (live.made) {
        EXPECT_EQ(OpenComm("COM1", 64, 64), IE_OPEN);
    }
}

TEST_F(comm_pty, BytesTravelBothWaysWithoutBlocking)
{
    int id = OpenComm("COM1", 256, 64);
    ASSERT_GE(id, 0);
    char buffer[64];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));

    EXPECT_EQ(WriteComm(id, "ATI\r", 4), 4);
    EXPECT_EQ(MasterRead(4), "ATI\r");
    MasterWrite(std::string("OK\r\n\0\xff", 6));
    EXPECT_EQ(PortRead(id, 6), std::string("OK\r\n\0\xff", 6));

    // With the other side not reading, the kernel fills up and then the transmit queue. A
    // pseudo-terminal moves what was written on into the other side's read buffer in its own
    // time, and so makes room once more without anyone reading (some 4 KB, later on a busy
    // machine); the queue is then sent on at the next call. So the port is topped up until it
    // refuses bytes with the queue still full when the errors are asked.
    std::string sent;
    std::string chunk = Bytes(1000, 3);
    COMSTAT stat{};
    int errors = 0;
    bool full = false;
    for (int i = 0; i < 1000 && !full; ++i) {
        int accepted = WriteComm(id, chunk.data(), static_cast<int>(chunk.size()));
        ASSERT_GE(accepted, 0);
        sent.append(chunk, 0, static_cast<std::size_t>(accepted));
        if (accepted < static_cast<int>(chunk.size())) {
            errors = GetCommError(id, &stat);
            full = stat.cbOutQue == 64u;
        }
    }
    ASSERT_TRUE(full) << "the transmit queue never stayed full";
    EXPECT_EQ(errors & CE_TXFULL, CE_TXFULL);
    EXPECT_EQ(GetCommError(id, nullptr), 0);
    // Reading from the port pushes the queue on as room appears.
    std::string arrived;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (arrived.size() < sent.size() && std::chrono::steady_clock::now() < deadline) {
        std::string more = MasterRead(sent.size() - arrived.size(), 50);
        ReadComm(id, buffer, sizeof buffer);
        if (more.empty() && GetCommError(id, &stat) == 0 && stat.cbOutQue == 0)
            break;
        arrived += more;
    }
    EXPECT_EQ(arrived.size(), sent.size());
    EXPECT_TRUE(arrived == sent);
    EXPECT_EQ(CloseComm(id), 0);
}

TEST_F(comm_pty, ReceiveQueueStaysBounded)
{
    constexpr UINT inQueue = 256;
    int id = OpenComm("COM1", inQueue, 64);
    ASSERT_GE(id, 0);
    std::string sent = Bytes(10000, 11);
    std::string got;
    std::size_t written = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[1000];
    while (got.size() < sent.size() && std::chrono::steady_clock::now() < deadline) {
        if (written < sent.size()) {
            ssize_t n = ::write(master, sent.data() + written, sent.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
        }
        COMSTAT stat{};
        GetCommError(id, &stat);
        ASSERT_LE(stat.cbInQue, inQueue);
        int n = ReadComm(id, buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        ASSERT_LE(static_cast<UINT>(n), inQueue);
        got.append(buffer, static_cast<std::size_t>(n));
        ASSERT_LE(got.size(), written);
        if (n == 0)
            Nap(1);
    }
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(CloseComm(id), 0);
}

TEST_F(comm_pty, DeviceGoneMakesThePortQuiet)
{
    int id = OpenComm("COM1", 256, 256);
    ASSERT_GE(id, 0);
    MasterWrite("RING\r\n");
    EXPECT_EQ(PortRead(id, 6), "RING\r\n");
    EXPECT_EQ(GetCommError(id, nullptr), 0);

    MasterWrite("lost");
    CloseMaster();
    ::close(slave); // nothing of the test's may keep the line alive
    slave = -1;
    char buffer[64];
    int total = 0;
    for (int i = 0; i < 100; ++i)
        total += ReadComm(id, buffer, sizeof buffer);
    EXPECT_LE(total, 4); // what reached the port before the hang-up, at most
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ReadComm(id, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetCommError(id, nullptr) & CE_MODE, CE_MODE);
    EXPECT_EQ(GetCommError(id, nullptr), 0);
    EXPECT_EQ(WriteComm(id, "AT\r", 3), 3);
    EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CloseComm(id), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

// However the device goes (the other side hangs up, the line is hung up, the node it was
// opened by is removed), the first serial call that finds it gone tells the tap, once; after
// that the port is quiet and GetCommError has reported CE_MODE once.
TEST_F(comm_pty, EveryWayADeviceGoesIsToldOnceByTheCallThatFindsIt)
{
    enum Way { OtherSideCloses, LineHungUp, NodeRemoved };
    enum Call { Read, Write, ErrorCheck };
    const struct {
        Way way;
        Call first;
    } cases[] = {
        {OtherSideCloses, Read}, {OtherSideCloses, Write},  {OtherSideCloses, ErrorCheck},
        {LineHungUp, Read},      {LineHungUp, Write},       {LineHungUp, ErrorCheck},
        {NodeRemoved, Read},     {NodeRemoved, ErrorCheck},
    };
    const char* wayNames[] = {"other side closes", "line hung up", "node removed"};
    const char* callNames[] = {"ReadComm", "WriteComm", "GetCommError"};
    static int lost;
    SetCommTap([](int, int event, const char*, int) {
        if (event == COMM_TAP_LOST)
            ++lost;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(wayNames[c.way]) + ", found by " + callNames[c.first]);
        int other = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::grantpt(other), 0);
        ASSERT_EQ(::unlockpt(other), 0);
        const std::string device = ::ptsname(other);
        const std::string link = profilePath + ".tty";
        ::unlink(link.c_str());
        ASSERT_EQ(::symlink(device.c_str(), link.c_str()), 0);
        WriteProfile("[SerialDevices]\nCOM1=" + link + "\n");
        int id = OpenComm("COM1", 256, 256);
        ASSERT_GE(id, 0);
        char buffer[16];
        EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0);
        EXPECT_EQ(GetCommError(id, nullptr), 0) << "alive and silent";
        lost = 0;

        bool hungUp = true;
        if (c.way == OtherSideCloses) {
            ::close(other);
            other = -1;
        } else if (c.way == LineHungUp) {
            int line = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            hungUp = line >= 0 && ::ioctl(line, TIOCVHANGUP) == 0;
            if (line >= 0)
                ::close(line);
        } else {
            ::unlink(link.c_str());
        }
        if (!hungUp) {
            CloseComm(id);
            ::close(other);
            std::printf("not tried: hanging up a line takes CAP_SYS_ADMIN\n");
            continue;
        }

        int modeReports = 0;
        switch (c.first) {
        case Read: EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0); break;
        case Write: EXPECT_EQ(WriteComm(id, "AT\n", 3), 3); break;
        case ErrorCheck: modeReports += (GetCommError(id, nullptr) & CE_MODE) != 0; break;
        }
        EXPECT_EQ(lost, 1) << "told by the call that found it";
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0);
            EXPECT_EQ(WriteComm(id, "AT\n", 3), 3);
            modeReports += (GetCommError(id, nullptr) & CE_MODE) != 0;
        }
        EXPECT_EQ(lost, 1) << "told once";
        EXPECT_EQ(modeReports, 1) << "CE_MODE reported once";
        EXPECT_EQ(CloseComm(id), 0);
        if (other >= 0)
            ::close(other);
        ::unlink(link.c_str());
    }
    SetCommTap(nullptr);
}

// The exchange asks for the errors after every read; the error call after a read that found
// the line silent does not ask the device again, but nothing is lost by it: bytes and a
// hang-up are told by the next call, and an error call on its own always asks.
TEST_F(comm_pty, ErrorCallAfterASilentReadLosesNothing)
{
    int id = OpenComm("COM1", 256, 256);
    ASSERT_GE(id, 0);
    char byte = 0;
    ASSERT_EQ(ReadComm(id, &byte, 1), 0);
    MasterWrite("O");
    Nap(20);
    EXPECT_EQ(GetCommError(id, nullptr), 0);
    ASSERT_EQ(ReadComm(id, &byte, 1), 1);
    EXPECT_EQ(byte, 'O');

    COMSTAT stat{};
    ASSERT_EQ(ReadComm(id, &byte, 1), 0);
    MasterWrite("K");
    Nap(20);
    EXPECT_EQ(GetCommError(id, &stat), 0); // asked for the queues, it looks
    EXPECT_EQ(stat.cbInQue, 1u);
    ASSERT_EQ(ReadComm(id, &byte, 1), 1);

    ASSERT_EQ(ReadComm(id, &byte, 1), 0);
    CloseMaster();
    ::close(slave);
    slave = -1;
    int errors = GetCommError(id, nullptr);
    errors |= GetCommError(id, nullptr);
    EXPECT_EQ(errors & CE_MODE, CE_MODE);
    for (int pair = 0; pair < 3; ++pair) {
        EXPECT_EQ(ReadComm(id, &byte, 1), 0);
        EXPECT_EQ(GetCommError(id, nullptr), 0);
    }
    EXPECT_EQ(CloseComm(id), 0);
}

TEST_F(comm_pty, BadIdsAreRefused)
{
    char buffer[4];
    for (int id : {-1, 0, 31, 32, 1000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), -1);
        EXPECT_LT(WriteComm(id, "x", 1), 0);
        EXPECT_LT(GetCommError(id, nullptr), 0);
        EXPECT_EQ(CloseComm(id), -1);
    }
}

TEST(comm_memory, StandsInForTheDevice)
{
    MemoryCommDevice device;
    PlatformAttachMemoryComm("com4", &device);
    int id = OpenComm("COM4:", 512, 128);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(device.isOpen);
    EXPECT_EQ(device.opens, 1);
    EXPECT_EQ(device.inQueue, 512u);
    EXPECT_EQ(device.outQueue, 128u);
    EXPECT_EQ(OpenComm("COM4", 512, 128), IE_OPEN);

    EXPECT_EQ(WriteComm(id, "ATZ\r", 4), 4);
    EXPECT_EQ(WriteComm(id, "AT\r", 3), 3);
    EXPECT_EQ(device.received, "ATZ\rAT\r");
    char buffer[8];
    EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0);
    device.feed("0123456789");
    COMSTAT stat{};
    EXPECT_EQ(GetCommError(id, &stat), 0);
    EXPECT_EQ(stat.cbInQue, 10u);
    ASSERT_EQ(ReadComm(id, buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    ASSERT_EQ(ReadComm(id, buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");

    DCB dcb{};
    ASSERT_EQ(BuildCommDCB("COM4:19200,E,7,1", &dcb), 0);
    dcb.Id = static_cast<BYTE>(id);
    ASSERT_EQ(SetCommState(&dcb), 0);
    EXPECT_EQ(device.stateSets, 1);
    EXPECT_EQ(device.state.BaudRate, 19200u);
    EXPECT_EQ(device.state.Parity, EVENPARITY);
    dcb.ByteSize = 9;
    EXPECT_EQ(SetCommState(&dcb), IE_BYTESIZE);
    EXPECT_EQ(device.stateSets, 1);
    DCB read{};
    ASSERT_EQ(GetCommState(id, &read), 0);
    EXPECT_EQ(read.Id, id);
    EXPECT_EQ(read.BaudRate, 19200u);
    EXPECT_EQ(read.ByteSize, 7);

    device.feed("late");
    device.gone = true;
    EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetCommError(id, nullptr), CE_MODE);
    EXPECT_EQ(GetCommError(id, nullptr), 0);

    EXPECT_EQ(CloseComm(id), 0);
    EXPECT_FALSE(device.isOpen);
    EXPECT_EQ(device.closes, 1);
    device.gone = false;
    device.refuseOpen = true;
    EXPECT_EQ(OpenComm("COM4", 512, 128), IE_OPEN);
    EXPECT_EQ(device.opens, 1);

    // Detaching while open leaves the port as if unplugged, and the device untouched.
    device.refuseOpen = false;
    id = OpenComm("COM4", 512, 128);
    ASSERT_GE(id, 0);
    PlatformAttachMemoryComm("COM4", nullptr);
    device.feed("x");
    EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetCommError(id, nullptr), CE_MODE);
    EXPECT_EQ(CloseComm(id), 0);
    EXPECT_EQ(device.closes, 1);
    EXPECT_TRUE(device.isOpen);
}

} // namespace
