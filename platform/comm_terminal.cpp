// SPDX-License-Identifier: MIT
// Terminal devices under termios: opening with the lock checks, line settings, the moves
// between the device and the port's queues, and the bounded drain at close.
//
// The fd is non-blocking: the moves take whatever the kernel takes or has right now and never
// wait; only TerminalClose waits, briefly, for queued output to leave.

#include "platform/comm_terminal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/comm_speed.h"
#include "platform/text.h"

namespace
{

// Why a device does not open, each with what to do next (UTF-8 here; the callers get
// Windows-1252). The first part of each names the device and stays as users know it.
constexpr char kNotPresent[] = " ist nicht vorhanden";
constexpr char kNotPresentNext[] = ": Kabel pr\u00fcfen";
constexpr char kInUse[] = " wird von einem anderen Programm benutzt";
constexpr char kInUseProcess[] = " (Prozess ";
constexpr char kInUseNext[] = ": dieses Programm beenden";
constexpr char kNotSerial[] = " ist keine serielle Schnittstelle (";
constexpr char kNotSerialDirectory[] = "ein Verzeichnis";
constexpr char kNotSerialFile[] = "eine gew\u00f6hnliche Datei";
constexpr char kNotSerialNoTerminal[] = "kein Terminal";
constexpr char kNotSerialNoDevice[] = "kein Ger\u00e4t";
constexpr char kNoChipBefore[] = "an ";
constexpr char kNoChip[] = " ist keine Schnittstelle vorhanden";
constexpr char kOtherDeviceNext[] = ": ein serielles Ger\u00e4t zuordnen";
constexpr char kLockedWithoutHolder[] = " ist gesperrt, aber kein Programm hat es belegt";
constexpr char kLockedNext[] =
    ": den Adapter ab- und wieder anstecken oder das Programm neu starten, das die "
    "Schnittstelle bereitstellt; ein hart beendeter revuvodi kann sie so hinterlassen";
constexpr char kNoPermission[] = "keine Berechtigung f\u00fcr ";
constexpr char kNoPermissionNext[] = ": Benutzer zur Gruppe %s hinzuf\u00fcgen und neu anmelden";
constexpr char kCannotOpen[] = " l\u00e4sst sich nicht \u00f6ffnen: ";

// Where UUCP lock files live, and the links that name USB serial adapters.
constexpr const char* kLockFolders[] = {"/run/lock/", "/var/lock/"};
constexpr char kSerialById[] = "/dev/serial/by-id";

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

// Whether the path the device was opened by still leads to it. A device that is unplugged
// takes its node (and its links) with it; one that stays open by its descriptor but has
// lost its name answers nothing more to anybody who looks for it.
bool NodeLeadsToDevice(const CommLine& port)
{
    struct stat st {
    };
    return ::stat(port.node.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
           static_cast<unsigned long long>(st.st_rdev) == port.device;
}

// A read that the device has nothing for would cost a read and, as a tty with VMIN and VTIME
// both 0 answers "nothing waiting" with 0 like a hung-up line, a poll to tell the two apart.
// One poll asks first instead: most asks of an exchange find nothing.
void FillRx(CommLine& port)
{
    if (port.gone || port.rx.space() == 0)
        return;
    pollfd p{port.fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        port.askedIdle = ready == 0;
        if (ready == 0 && !port.node.empty() && !NodeLeadsToDevice(port))
            MarkGone(port);
        return;
    }
    const bool hungUp = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    while (!port.gone && port.rx.space() > 0) {
        std::size_t length;
        char* to = port.rx.writable(&length);
        ssize_t got = ::read(port.fd, to, length);
        if (got > 0) {
            port.rx.commit(static_cast<std::size_t>(got));
            if (static_cast<std::size_t>(got) < length)
                return; // the device has no more right now
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 ? hungUp : DeviceLost(errno))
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

std::string BaseName(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

std::string RealPath(const std::string& path)
{
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
}

// Every name the device goes by, as a UUCP lock file is named after one of them: the path as
// mapped, each link on the way to the device, the device itself, and the links under
// /dev/serial/by-id that lead to it.
std::vector<std::string> DeviceNames(const std::string& path)
{
    std::vector<std::string> names;
    auto add = [&names](const std::string& name) {
        std::string base = BaseName(name);
        if (!base.empty() && std::find(names.begin(), names.end(), base) == names.end())
            names.push_back(base);
    };
    add(path);
    std::string hop = path;
    for (int links = 0; links < 16; ++links) {
        char target[PATH_MAX];
        ssize_t n = ::readlink(hop.c_str(), target, sizeof target - 1);
        if (n <= 0)
            break;
        target[n] = '\0';
        hop = target[0] == '/' ? std::string(target)
                               : hop.substr(0, hop.find_last_of('/') + 1) + target;
        add(hop);
    }
    const std::string device = RealPath(path);
    add(device);
    if (DIR* folder = ::opendir(kSerialById)) {
        while (const dirent* entry = ::readdir(folder)) {
            std::string link = std::string(kSerialById) + "/" + entry->d_name;
            if (entry->d_name[0] != '.' && RealPath(link) == device)
                add(link);
        }
        ::closedir(folder);
    }
    return names;
}

// A UUCP lock file naming a live process means another program has the port, whether or not
// it also locks the device itself. Returns that process, or 0.
long UucpLockHolder(const std::string& path)
{
    for (const std::string& name : DeviceNames(path)) {
        for (const char* folder : kLockFolders) {
            std::string lockPath = std::string(folder) + "LCK.." + name;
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
                return pid;
        }
    }
    return 0;
}

// The name the kernel keeps of a process (/proc/PID/comm); empty when it cannot be read.
std::string ProcessName(long pid)
{
    std::FILE* comm = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "re");
    if (comm == nullptr)
        return "";
    char name[64] = {};
    bool read = std::fgets(name, sizeof name, comm) != nullptr;
    std::fclose(comm);
    std::string text = read ? name : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The process that holds a whole-file lock on the device (as this program's own ports do),
// from the kernel's list of locks; 0 when none is listed or it cannot be read.
long FlockHolder(const std::string& path)
{
    struct stat st {
    };
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    FILE* locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr)
        return 0;
    char line[256];
    long holder = 0;
    while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
        char kind[16] = {}, file[64] = {};
        long pid = 0;
        // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131 0 EOF"
        if (std::sscanf(line, "%*d: %15s %*s %*s %ld %63s", kind, &pid, file) == 3 &&
            std::strcmp(kind, "FLOCK") == 0 && std::strcmp(file, wanted) == 0 && pid > 0)
            holder = pid;
    }
    std::fclose(locks);
    return holder;
}

// A device as the system opens it, and as its reasons name it: escaped, since a path from
// the profile may hold anything.
struct Device {
    std::string path;
    std::string shown;
};

std::string InUseReason(const Device& device, long pid)
{
    std::string text = device.shown + kInUse;
    if (pid > 0) {
        text += kInUseProcess + std::to_string(pid);
        // A process names itself, as it likes.
        if (std::string name = ProcessName(pid); !name.empty())
            text += ", " + EscapeText(name, TEXT_UTF8);
        text += ")";
    }
    return text + kInUseNext;
}

// The device refuses a second open (EBUSY) while a program holds it exclusively. When no
// program has it locked, the flag has outlived the program that set it: a pseudo-terminal
// keeps it for as long as the program that made the terminal runs.
std::string BusyReason(const Device& device)
{
    if (long holder = FlockHolder(device.path))
        return InUseReason(device, holder);
    return device.shown + kLockedWithoutHolder + kLockedNext;
}

std::string NotSerialReason(const Device& device, const char* what)
{
    return device.shown + kNotSerial + what + ")" + kOtherDeviceNext + kSeePorts;
}

std::string NotSerialReason(const Device& device, const struct stat& st)
{
    const char* what = S_ISDIR(st.st_mode)   ? kNotSerialDirectory
                       : S_ISREG(st.st_mode) ? kNotSerialFile
                       : S_ISCHR(st.st_mode) ? kNotSerialNoTerminal
                                             : kNotSerialNoDevice;
    return NotSerialReason(device, what);
}

// The group that may use the device: its own when the device lets its group read and write,
// otherwise the one Debian and its relatives give serial ports.
std::string SerialGroup(const std::string& path)
{
    struct stat st {
    };
    if (::stat(path.c_str(), &st) == 0 &&
        (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
        if (const group* g = ::getgrgid(st.st_gid); g != nullptr && g->gr_name != nullptr)
            return EscapeText(g->gr_name, TEXT_UTF8);
    }
    return "dialout";
}

std::string OpenErrorReason(const Device& device, int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return device.shown + kNotPresent + kNotPresentNext + kSeePorts;
    case EACCES:
    case EPERM: {
        char next[sizeof kNoPermissionNext + 4 * 64];
        std::snprintf(next, sizeof next, kNoPermissionNext, SerialGroup(device.path).c_str());
        return kNoPermission + device.shown + next;
    }
    case EBUSY: return BusyReason(device);
    case EISDIR: return NotSerialReason(device, kNotSerialDirectory);
    // A serial driver that has no chip at the port's address answers the open so.
    case EIO:
    case ENXIO:
    case ENODEV: return kNoChipBefore + device.shown + kNoChip + kOtherDeviceNext + kSeePorts;
    }
    return device.shown + kCannotOpen + std::strerror(error);
}

void CloseRefused(int fd)
{
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

int OpenDevice(const Device& device, bool configure, int* fdOut, std::string* reason)
{
    if (long holder = UucpLockHolder(device.path)) {
        *reason = InUseReason(device, holder);
        return IE_OPEN;
    }
    struct stat st {
    };
    if (::stat(device.path.c_str(), &st) != 0) {
        *reason = OpenErrorReason(device, errno);
        return IE_HARDWARE;
    }
    if (!S_ISCHR(st.st_mode)) {
        *reason = NotSerialReason(device, st);
        return IE_HARDWARE;
    }
    int fd;
    do {
        fd = ::open(device.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int error = errno;
        *reason = OpenErrorReason(device, error);
        return error == EBUSY ? IE_OPEN : IE_HARDWARE;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        *reason = NotSerialReason(device, st);
        return IE_HARDWARE;
    }
    // TIOCEXCL keeps other users' programs out, but not root's; the flock keeps out every
    // program that asks first, ours included.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        *reason = error == EWOULDBLOCK ? InUseReason(device, FlockHolder(device.path))
                                       : OpenErrorReason(device, error);
        return error == EWOULDBLOCK ? IE_OPEN : IE_HARDWARE;
    }
    ::ioctl(fd, TIOCEXCL);

    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        int error = errno;
        CloseRefused(fd);
        *reason = OpenErrorReason(device, error);
        return IE_HARDWARE;
    }
    if (!configure) {
        *fdOut = fd;
        return 0;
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
        int error = errno;
        CloseRefused(fd);
        *reason = OpenErrorReason(device, error);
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

// The profile's path is Windows-1252; the file system's names are UTF-8. The reasons name it
// escaped as the profile holds it, so that they come back to Windows-1252 unchanged.
Device DeviceAt(const std::string& path)
{
    return {AnsiToUtf8(path), AnsiToUtf8(EscapeText(path, TEXT_ANSI))};
}

} // namespace

void MarkGone(CommLine& line)
{
    if (!line.gone)
        line.errors |= CE_MODE;
    line.gone = true;
    line.tx.clear();
}

int TerminalOpen(const std::string& path, CommLine& line, std::string* reason)
{
    std::string utf8;
    const Device device = DeviceAt(path);
    int result = OpenDevice(device, true, &line.fd, &utf8);
    *reason = Utf8ToAnsi(utf8);
    struct stat st {
    };
    if (result == 0 && ::fstat(line.fd, &st) == 0) {
        line.node = device.path;
        line.device = static_cast<unsigned long long>(st.st_rdev);
    }
    return result;
}

int TerminalProbe(const std::string& path, std::string* reason)
{
    std::string utf8;
    int fd = -1;
    int result = OpenDevice(DeviceAt(path), false, &fd, &utf8);
    if (result == 0)
        CloseRefused(fd);
    *reason = Utf8ToAnsi(utf8);
    return result;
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
