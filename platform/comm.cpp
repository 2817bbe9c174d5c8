// Serial ports over termios, plus the in-memory devices that tests attach in their place.
//
// Each open port owns a receive and a transmit ring of the sizes given to OpenComm. The fd is
// non-blocking: ReadComm, WriteComm and GetCommError move whatever the kernel takes or has
// right now and never wait; only CloseComm waits, briefly, for queued output to leave.

#include "platform/comm.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/comm_speed.h"
#include "platform/profile.h"
#include "platform/testhooks.h"

namespace
{

// Larger queues than this are a caller's mistake rather than a need; a modem link at
// 115200 baud fills 64 KiB in under six seconds.
constexpr UINT kMaxQueue = 1u << 20;
constexpr int kCloseDrainMs = 200;
constexpr int kMaxPorts = 32;

class ByteRing
{
  public:
    bool allocate(std::size_t capacity)
    {
        try {
            data_.assign(capacity, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        head_ = size_ = 0;
        return true;
    }
    void release()
    {
        std::vector<char>().swap(data_);
        head_ = size_ = 0;
    }
    std::size_t size() const { return size_; }
    std::size_t space() const { return data_.size() - size_; }
    void clear() { head_ = size_ = 0; }

    // The free bytes that follow one another in memory, to read() into.
    char* writable(std::size_t* length)
    {
        std::size_t tail = (head_ + size_) % std::max<std::size_t>(data_.size(), 1);
        *length = std::min(space(), data_.size() - tail);
        return data_.data() + tail;
    }
    void commit(std::size_t n) { size_ += n; }

    // The queued bytes that follow one another in memory, to write() from.
    const char* readable(std::size_t* length) const
    {
        *length = std::min(size_, data_.size() - head_);
        return data_.data() + head_;
    }
    void consume(std::size_t n)
    {
        head_ = (head_ + n) % data_.size();
        size_ -= n;
        if (size_ == 0)
            head_ = 0;
    }

    std::size_t push(const char* bytes, std::size_t n)
    {
        std::size_t done = 0;
        while (done < n && space() > 0) {
            std::size_t length;
            char* to = writable(&length);
            length = std::min(length, n - done);
            std::memcpy(to, bytes + done, length);
            commit(length);
            done += length;
        }
        return done;
    }
    std::size_t pop(char* bytes, std::size_t n)
    {
        std::size_t done = 0;
        while (done < n && size_ > 0) {
            std::size_t length;
            const char* from = readable(&length);
            length = std::min(length, n - done);
            std::memcpy(bytes + done, from, length);
            consume(length);
            done += length;
        }
        return done;
    }

  private:
    std::vector<char> data_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

struct Port {
    bool used = false;
    std::string name; // "COM1", as normalised by CommName
    int fd = -1;
    MemoryCommDevice* memory = nullptr;
    bool memoryAttached = false; // false once the test has taken the device away
    ByteRing rx;
    ByteRing tx;
    int errors = 0;
    bool gone = false;
};

std::mutex lock;
std::array<Port, kMaxPorts> ports;
std::map<std::string, MemoryCommDevice*> memoryDevices;

std::string CommName(LPCSTR name)
{
    std::string result = name ? name : "";
    if (!result.empty() && result.back() == ':')
        result.pop_back();
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool IsComName(const std::string& name)
{
    return name.size() == 4 && name.compare(0, 3, "COM") == 0 && name[3] >= '1' && name[3] <= '9';
}

Port* PortFor(int id)
{
    if (id < 0 || id >= kMaxPorts || !ports[id].used)
        return nullptr;
    return &ports[id];
}

int FreeSlot()
{
    for (int i = 0; i < kMaxPorts; ++i) {
        if (!ports[i].used)
            return i;
    }
    return -1;
}

// Reports the loss of the device once; from then on the port is quiet.
void MarkGone(Port& port)
{
    if (!port.gone)
        port.errors |= CE_MODE;
    port.gone = true;
    port.tx.clear();
}

bool DeviceLost(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF || error == ENOTTY;
}

void FlushTx(Port& port)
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

void FillRx(Port& port)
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

// Memory ports see the device vanish when a test detaches it while the port is open.
MemoryCommDevice* LiveMemory(Port& port)
{
    if (port.memory && !port.memoryAttached) {
        port.memory = nullptr;
        MarkGone(port);
    }
    return port.memory;
}

void ForgetMemoryDevice(MemoryCommDevice* device)
{
    for (Port& port : ports) {
        if (port.used && port.memory == device)
            port.memoryAttached = false;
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

int CheckDcb(const DCB& dcb)
{
    if (dcb.BaudRate == 0)
        return IE_BAUDRATE;
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8)
        return IE_BYTESIZE;
    if (dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS)
        return IE_DEFAULT;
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

std::string DevicePath(const std::string& name)
{
    static const std::map<std::string, const char*> defaults = {
        {"COM1", "/dev/ttyS0"},
        {"COM2", "/dev/ttyS1"},
        {"COM3", "/dev/ttyS2"},
        {"COM4", "/dev/ttyS3"},
    };
    auto found = defaults.find(name);
    char buffer[PATH_MAX] = {};
    GetProfileString("SerialDevices", name.c_str(), found != defaults.end() ? found->second : "",
                     buffer, sizeof buffer);
    std::string path = buffer;
    std::size_t first = path.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    std::size_t last = path.find_last_not_of(" \t");
    return path.substr(first, last - first + 1);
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
void DrainForClose(Port& port)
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

void ResetPort(Port& port)
{
    port.rx.release();
    port.tx.release();
    port = Port{};
}

} // namespace

void PlatformAttachMemoryComm(LPCSTR name, MemoryCommDevice* device)
{
    std::lock_guard guard(lock);
    std::string key = CommName(name);
    auto found = memoryDevices.find(key);
    if (found != memoryDevices.end()) {
        if (found->second != device)
            ForgetMemoryDevice(found->second);
        memoryDevices.erase(found);
    }
    if (device)
        memoryDevices[key] = device;
}

int OpenComm(LPCSTR name, UINT inQueue, UINT outQueue)
{
    std::lock_guard guard(lock);
    std::string key = CommName(name);
    for (const Port& port : ports) {
        if (port.used && port.name == key)
            return IE_OPEN;
    }
    int slot = FreeSlot();

    auto memory = memoryDevices.find(key);
    if (memory != memoryDevices.end()) {
        MemoryCommDevice* device = memory->second;
        if (device->refuseOpen || device->isOpen)
            return IE_OPEN;
        if (slot < 0)
            return IE_MEMORY;
        device->isOpen = true;
        device->opens++;
        device->inQueue = inQueue;
        device->outQueue = outQueue;
        Port& port = ports[slot];
        port.used = true;
        port.name = key;
        port.memory = device;
        port.memoryAttached = true;
        return slot;
    }

    if (!IsComName(key))
        return IE_BADID;
    std::string path = DevicePath(key);
    if (path.empty())
        return IE_BADID;
    if (inQueue == 0 || outQueue == 0 || inQueue > kMaxQueue || outQueue > kMaxQueue)
        return IE_MEMORY;
    if (slot < 0)
        return IE_MEMORY;
    Port& port = ports[slot];
    if (!port.rx.allocate(inQueue) || !port.tx.allocate(outQueue)) {
        ResetPort(port);
        return IE_MEMORY;
    }
    int fd = -1;
    int result = OpenDevice(path, &fd);
    if (result != 0) {
        ResetPort(port);
        return result;
    }
    port.used = true;
    port.name = key;
    port.fd = fd;
    return slot;
}

int GetCommState(int id, DCB* dcb)
{
    std::lock_guard guard(lock);
    Port* port = PortFor(id);
    if (!port || !dcb)
        return IE_BADID;
    if (port->memory || port->fd < 0) {
        if (MemoryCommDevice* device = LiveMemory(*port))
            *dcb = device->state;
        else
            *dcb = DCB{};
        dcb->Id = static_cast<BYTE>(id);
        return 0;
    }
    termios t{};
    if (tcgetattr(port->fd, &t) != 0)
        return IE_HARDWARE;
    DCB result{};
    result.Id = static_cast<BYTE>(id);
    result.BaudRate = SpeedOf(port->fd, t);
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

int BuildCommDCB(LPCSTR definition, DCB* dcb)
{
    if (!definition || !dcb)
        return -1;
    std::string text = definition;
    std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
        std::string port = text.substr(0, colon);
        port.erase(0, port.find_first_not_of(" \t"));
        if (port.size() < 4 || !std::all_of(port.begin() + 3, port.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            return -1;
        for (int i = 0; i < 3; ++i)
            port[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(port[i])));
        if (port.compare(0, 3, "COM") != 0)
            return -1;
        text.erase(0, colon + 1);
    }

    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string field = text.substr(start, comma == std::string::npos ? comma : comma - start);
        std::size_t first = field.find_first_not_of(" \t");
        std::size_t last = field.find_last_not_of(" \t");
        fields.push_back(first == std::string::npos ? "" : field.substr(first, last - first + 1));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (fields.size() != 4)
        return -1;

    DCB parsed = *dcb;
    const std::string& baud = fields[0];
    if (baud.empty() || baud.size() > 9 || !std::all_of(baud.begin(), baud.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return -1;
    parsed.BaudRate = static_cast<UINT>(std::strtoul(baud.c_str(), nullptr, 10));
    if (parsed.BaudRate == 0)
        return -1;

    if (fields[1].size() != 1)
        return -1;
    switch (std::toupper(static_cast<unsigned char>(fields[1][0]))) {
    case 'N': parsed.Parity = NOPARITY; break;
    case 'O': parsed.Parity = ODDPARITY; break;
    case 'E': parsed.Parity = EVENPARITY; break;
    case 'M': parsed.Parity = MARKPARITY; break;
    case 'S': parsed.Parity = SPACEPARITY; break;
    default: return -1;
    }

    if (fields[2].size() != 1 || fields[2][0] < '5' || fields[2][0] > '8')
        return -1;
    parsed.ByteSize = static_cast<BYTE>(fields[2][0] - '0');

    if (fields[3] == "1")
        parsed.StopBits = ONESTOPBIT;
    else if (fields[3] == "1.5")
        parsed.StopBits = ONE5STOPBITS;
    else if (fields[3] == "2")
        parsed.StopBits = TWOSTOPBITS;
    else
        return -1;

    *dcb = parsed;
    return 0;
}

int SetCommState(const DCB* dcb)
{
    std::lock_guard guard(lock);
    if (!dcb)
        return IE_BADID;
    Port* port = PortFor(dcb->Id);
    if (!port)
        return IE_BADID;
    if (int invalid = CheckDcb(*dcb))
        return invalid;
    if (port->memory || port->fd < 0) {
        MemoryCommDevice* device = LiveMemory(*port);
        if (!device)
            return IE_HARDWARE;
        device->state = *dcb;
        device->stateSets++;
        return 0;
    }
    if (port->gone)
        return IE_HARDWARE;
    return ApplyDcb(port->fd, *dcb);
}

int ReadComm(int id, void* buffer, int count)
{
    std::lock_guard guard(lock);
    Port* port = PortFor(id);
    if (!port)
        return IE_BADID;
    if (!buffer || count <= 0)
        return 0;
    char* out = static_cast<char*>(buffer);
    if (port->memory || port->fd < 0) {
        MemoryCommDevice* device = LiveMemory(*port);
        if (!device)
            return 0;
        if (device->gone) {
            MarkGone(*port);
            return 0;
        }
        int n = 0;
        while (n < count && !device->pending.empty()) {
            out[n++] = device->pending.front();
            device->pending.pop_front();
        }
        return n;
    }
    FlushTx(*port);
    // The device is asked only when the queue cannot answer: a reply read one byte at a time
    // would otherwise cost a read and a poll for every byte.
    if (port->rx.size() < static_cast<std::size_t>(count))
        FillRx(*port);
    return static_cast<int>(port->rx.pop(out, static_cast<std::size_t>(count)));
}

int WriteComm(int id, const void* buffer, int count)
{
    std::lock_guard guard(lock);
    Port* port = PortFor(id);
    if (!port)
        return IE_BADID;
    if (!buffer || count <= 0)
        return 0;
    const char* in = static_cast<const char*>(buffer);
    if (port->memory || port->fd < 0) {
        if (MemoryCommDevice* device = LiveMemory(*port))
            device->received.append(in, static_cast<std::size_t>(count));
        return count;
    }
    FlushTx(*port);
    std::size_t total = static_cast<std::size_t>(count);
    std::size_t accepted = 0;
    // A line that has gone takes nothing, and refusing the bytes would only make the caller
    // try again; CE_MODE has told it already.
    if (port->gone)
        return count;
    while (accepted < total) {
        std::size_t queued = port->tx.push(in + accepted, total - accepted);
        accepted += queued;
        std::size_t before = port->tx.size();
        FlushTx(*port);
        if (port->gone)
            return count;
        if (queued == 0 && port->tx.size() == before)
            break;
    }
    if (accepted < total)
        port->errors |= CE_TXFULL;
    return static_cast<int>(accepted);
}

int GetCommError(int id, COMSTAT* stat)
{
    std::lock_guard guard(lock);
    Port* port = PortFor(id);
    if (stat)
        *stat = COMSTAT{};
    if (!port)
        return IE_BADID;
    if (port->memory || port->fd < 0) {
        MemoryCommDevice* device = LiveMemory(*port);
        if (device && device->gone)
            MarkGone(*port);
        if (stat && device && !device->gone)
            stat->cbInQue = static_cast<UINT>(device->pending.size());
    } else {
        FlushTx(*port);
        // Bytes still queued are news enough; the device is asked once they are taken.
        if (stat != nullptr || port->rx.size() == 0)
            FillRx(*port);
        if (stat) {
            stat->cbInQue = static_cast<UINT>(port->rx.size());
            stat->cbOutQue = static_cast<UINT>(port->tx.size());
        }
    }
    int errors = port->errors;
    port->errors = 0;
    return errors;
}

int CloseComm(int id)
{
    std::lock_guard guard(lock);
    Port* port = PortFor(id);
    if (!port)
        return -1;
    if (port->memory || port->fd < 0) {
        if (MemoryCommDevice* device = LiveMemory(*port)) {
            device->isOpen = false;
            device->closes++;
        }
    } else {
        DrainForClose(*port);
        // No LOCK_UN: a forked child shares this open file, and unlocking would free the port
        // for everyone; the lock goes with the last close.
        ::ioctl(port->fd, TIOCNXCL);
        ::close(port->fd);
    }
    ResetPort(*port);
    return 0;
}
