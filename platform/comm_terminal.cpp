// Terminal devices under termios: opening with the lock checks, line settings, the moves
// between the device and the port's queues, and the bounded drain at close.
//
// The fd is non-blocking: the moves take whatever the kernel takes or has right now and never
// wait; only TerminalClose waits, briefly, for queued output to leave.

#include "platform/comm_terminal.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/comm_speed.h"

namespace
{

constexpr int kCloseDrainMs = 200;

bool DeviceLost(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF || error == ENOTTY;
}

void FlushTx(CommLine& port)
{
    while (!port.gone && port.tx.size() > 0) {
        std::size_t length;
        const char* from = port.tx.readable(&length);
        ssize_t written = ::write(port.fd, from, length);
        if (written > 0) {
            port.tx.consume(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && DeviceLost(errno))
            MarkGone(port);
        return;
    }
}

// With VMIN and VTIME both 0 a tty answers "nothing waiting" with 0, the same as a hung-up
// line; only poll tells the two apart.
bool HungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void FillRx(CommLine& port)
{
    while (!port.gone && port.rx.space() > 0) {
        std::size_t length;
        char* to = port.rx.writable(&length);
        ssize_t got = ::read(port.fd, to, length);
        if (got > 0) {
            port.rx.commit(static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 ? HungUp(port.fd) : DeviceLost(errno))
            MarkGone(port);
        return;
    }
}

struct SpeedEntry {
    UINT baud;
    speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool StandardSpeed(UINT baud, speed_t* code)
{
    for (const SpeedEntry& entry : kSpeeds) {
        if (entry.baud == baud) {
            *code = entry.code;
            return true;
        }
    }
    return false;
}

UINT SpeedOf(int fd, const termios& t)
{
    unsigned baud = 0;
    if (CommGetSpeed(fd, &baud) && baud != 0)
        return baud;
    speed_t code = cfgetospeed(&t);
    for (const SpeedEntry& entry : kSpeeds) {
        if (entry.code == code)
            return entry.baud;
    }
    return 0;
}

tcflag_t SizeFlag(BYTE byteSize)
{
    switch (byteSize) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

tcflag_t ParityFlags(BYTE parity)
{
    switch (parity) {
    case ODDPARITY: return PARENB | PARODD;
    case EVENPARITY: return PARENB;
    case MARKPARITY: return PARENB | CMSPAR | PARODD;
    case SPACEPARITY: return PARENB | CMSPAR;
    default: return 0;
    }
}

constexpr tcflag_t kParityMask = PARENB | PARODD | CMSPAR;

int ApplyDcb(int fd, const DCB& dcb)
{
    termios old{};
    if (tcgetattr(fd, &old) != 0)
        return IE_HARDWARE;
    termios t = old;
    t.c_cflag &= ~(CSIZE | kParityMask | CSTOPB);
    t.c_cflag |= SizeFlag(dcb.ByteSize) | ParityFlags(dcb.Parity);
    // termios knows no 1.5 stop bits; a UART sends 1.5 for CSTOPB with five data bits, and for
    // longer words 2 is the closest there is.
    if (dcb.StopBits != ONESTOPBIT)
        t.c_cflag |= CSTOPB;
    speed_t code;
    bool standard = StandardSpeed(dcb.BaudRate, &code);
    if (standard) {
        cfsetispeed(&t, code);
        cfsetospeed(&t, code);
    }
    if (tcsetattr(fd, TCSANOW, &t) != 0)
        return IE_HARDWARE;

    int result = 0;
    if (!standard && !CommSetOtherSpeed(fd, dcb.BaudRate))
        result = IE_BAUDRATE;
    // tcsetattr succeeds when any part took. Word size and parity are left to the driver (a
    // pty always reports CS8 without parity, and says nothing); a speed it did not take would
    // garble every byte, so that one is checked.
    termios now{};
    if (result == 0 && standard && (tcgetattr(fd, &now) != 0 || cfgetospeed(&now) != code))
        result = IE_BAUDRATE;
    if (result != 0)
        tcsetattr(fd, TCSANOW, &old);
    return result;
}

// A UUCP lock file naming a live process means another program has the port, whether or not
// it also locks the device itself.
bool UucpLocked(const std::string& path)
{
    char real[PATH_MAX];
    std::string device = ::realpath(path.c_str(), real) ? real : path;
    std::string base = device.substr(device.find_last_of('/') + 1);
    for (const char* dir : {"/run/lock/", "/var/lock/"}) {
        std::string lockPath = std::string(dir) + "LCK.." + base;
        int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        char text[64] = {};
        ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n <= 0)
            continue;
        long pid = 0;
        if (n == 4 && !std::isdigit(static_cast<unsigned char>(text[0])) &&
            !std::isspace(static_cast<unsigned char>(text[0]))) {
            std::int32_t binary; // the old binary form
            std::memcpy(&binary, text, sizeof binary);
            pid = binary;
        } else {
            pid = std::strtol(text, nullptr, 10);
        }
        if (pid > 0 && pid <= INT_MAX &&
            (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            return true;
    }
    return false;
}

int OpenDevice(const std::string& path, int* fdOut)
{
    if (UucpLocked(path))
        return IE_OPEN;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EBUSY ? IE_OPEN : IE_HARDWARE;
    if (!::isatty(fd)) {
        ::close(fd);
        return IE_HARDWARE;
    }
    // TIOCEXCL keeps other users' programs out, but not root's; the flock keeps out every
    // program that asks first, ours included.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? IE_OPEN : IE_HARDWARE;
    }
    ::ioctl(fd, TIOCEXCL);

    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return IE_HARDWARE;
    }
    cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cflag &= ~(CSIZE | kParityMask | CRTSCTS);
    t.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return IE_HARDWARE;
    }
    // Whatever arrived before we owned the port answers nobody's question.
    tcflush(fd, TCIFLUSH);
    *fdOut = fd;
    return 0;
}

int ElapsedMs(const timespec& start)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                            (now.tv_nsec - start.tv_nsec) / 1000000);
}

// Gives queued output a bounded chance to leave, then discards the rest so that close()
// does not sit in the driver's own drain wait.
void DrainForClose(CommLine& port)
{
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    FlushTx(port);
    while (!port.gone && port.tx.size() > 0) {
        int left = kCloseDrainMs - ElapsedMs(start);
        if (left <= 0)
            break;
        pollfd p{port.fd, POLLOUT, 0};
        if (::poll(&p, 1, left) <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            break;
        FlushTx(port);
    }
    if (port.gone)
        return;
    int pending = 0;
    if (::ioctl(port.fd, TIOCOUTQ, &pending) == 0 && pending > 0) {
        termios t{};
        UINT baud = tcgetattr(port.fd, &t) == 0 ? SpeedOf(port.fd, t) : 0;
        int left = kCloseDrainMs - ElapsedMs(start);
        if (baud > 0 && left > 0) {
            long needed = static_cast<long>(pending) * 12 * 1000 / baud + 1;
            ::poll(nullptr, 0, static_cast<int>(std::min<long>(needed, left)));
        }
    }
    tcflush(port.fd, TCOFLUSH);
}

} // namespace

void MarkGone(CommLine& line)
{
    if (!line.gone)
        line.errors |= CE_MODE;
    line.gone = true;
    line.tx.clear();
}

int TerminalOpen(const std::string& path, int* fdOut)
{
    return OpenDevice(path, fdOut);
}

int TerminalReadDcb(int fd, BYTE id, DCB* dcb)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return IE_HARDWARE;
    DCB result{};
    result.Id = id;
    result.BaudRate = SpeedOf(fd, t);
    switch (t.c_cflag & CSIZE) {
    case CS5: result.ByteSize = 5; break;
    case CS6: result.ByteSize = 6; break;
    case CS7: result.ByteSize = 7; break;
    default: result.ByteSize = 8; break;
    }
    if (!(t.c_cflag & PARENB))
        result.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        result.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        result.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    result.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    *dcb = result;
    return 0;
}

int TerminalApplyDcb(int fd, const DCB& dcb)
{
    return ApplyDcb(fd, dcb);
}

void TerminalFlush(CommLine& line)
{
    FlushTx(line);
}

void TerminalFill(CommLine& line)
{
    FillRx(line);
}

void TerminalClose(CommLine& line)
{
    DrainForClose(line);
    // No LOCK_UN: a forked child shares this open file, and unlocking would free the port
    // for everyone; the lock goes with the last close.
    ::ioctl(line.fd, TIOCNXCL);
    ::close(line.fd);
    line.fd = -1;
}
