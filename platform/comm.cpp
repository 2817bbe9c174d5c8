// SPDX-License-Identifier: MIT
// The serial functions: the port table, COM names and their mapping to devices, and the
// in-memory devices that tests attach in their place. The terminal itself (termios, locks,
// moving bytes) is comm_terminal.cpp.
//
// Each open port owns a receive and a transmit ring of the sizes given to OpenComm.
// ReadComm, WriteComm and GetCommError move whatever the device takes or has right now and
// never wait; only CloseComm waits, briefly, for queued output to leave.

#include "platform/comm.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/comm_name.h"
#include "platform/comm_terminal.h"
#include "platform/profile.h"
#include "platform/testhooks.h"

namespace
{

// Larger queues than this are a caller's mistake rather than a need; a modem link at
// 115200 baud fills 64 KiB in under six seconds.
constexpr UINT kMaxQueue = 1u << 20;
constexpr int kMaxPorts = 32;

struct Port {
    bool used = false;
    std::string name; // "COM1", as normalised by CommName
    MemoryCommDevice* memory = nullptr;
    bool memoryAttached = false; // false once the test has taken the device away
    CommLine line;
};

std::mutex lock;
std::string lastOpenReason; // Windows-1252, naming the device; empty after a good open
std::array<Port, kMaxPorts> ports;
std::map<std::string, MemoryCommDevice*> memoryDevices;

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

// Memory ports see the device vanish when a test detaches it while the port is open.
MemoryCommDevice* LiveMemory(Port& port)
{
    if (port.memory && !port.memoryAttached) {
        port.memory = nullptr;
        MarkGone(port.line);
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

// Where COMn leads: the [SerialDevices] key of that name, else the default. *mapped tells
// which of the two it was; a key with an empty value maps the name to no device.
std::string DevicePath(const std::string& name, bool* mapped)
{
    static const std::map<std::string, const char*> defaults = {
        {"COM1", "/dev/ttyS0"},
        {"COM2", "/dev/ttyS1"},
        {"COM3", "/dev/ttyS2"},
        {"COM4", "/dev/ttyS3"},
    };
    // A control byte no device path holds: it tells a missing key from any that is there.
    const char missing[] = "\x01";
    char buffer[PATH_MAX] = {};
    GetProfileString("SerialDevices", name.c_str(), missing, buffer, sizeof buffer);
    bool inProfile = std::strcmp(buffer, missing) != 0;
    if (mapped != nullptr)
        *mapped = inProfile;
    std::string path = buffer;
    if (!inProfile) {
        auto found = defaults.find(name);
        path = found != defaults.end() ? found->second : "";
    }
    std::size_t first = path.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    std::size_t last = path.find_last_not_of(" \t");
    return path.substr(first, last - first + 1);
}

void ResetPort(Port& port)
{
    port.line.rx.release();
    port.line.tx.release();
    port = Port{};
}

} // namespace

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

// Called outside the port table's lock: a tap may call the serial functions itself.
static CommTap& commTap()
{
    static CommTap* tap = new CommTap;
    return *tap;
}

void PlatformSetCommTap(CommTap tap)
{
    std::lock_guard guard(lock);
    commTap() = std::move(tap);
}

static void Tap(bool sent, const void* bytes, int count)
{
    CommTap tap;
    {
        std::lock_guard guard(lock);
        tap = commTap();
    }
    if (tap && count > 0)
        tap(sent, static_cast<const char*>(bytes), static_cast<std::size_t>(count));
}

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
    lastOpenReason.clear();
    auto refuse = [&key](int result, const char* why) {
        lastOpenReason = EscapeText(key, TEXT_ANSI) + why;
        return result;
    };
    for (const Port& port : ports) {
        if (port.used && port.name == key)
            return refuse(IE_OPEN, " ist schon ge\xF6"
                                   "ffnet");
    }
    int slot = FreeSlot();

    auto memory = memoryDevices.find(key);
    if (memory != memoryDevices.end()) {
        MemoryCommDevice* device = memory->second;
        if (device->refuseOpen || device->isOpen)
            return refuse(IE_OPEN, " wird von einem anderen Programm benutzt");
        if (slot < 0)
            return refuse(IE_MEMORY, ": zu viele offene Schnittstellen");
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
        return refuse(IE_BADID, " ist kein Schnittstellenname (COM1 bis COM9)");
    std::string path = DevicePath(key, nullptr);
    if (path.empty())
        return refuse(IE_BADID, " ist kein Ger\xE4t zugeordnet ([SerialDevices] im Profil)");
    if (inQueue == 0 || outQueue == 0 || inQueue > kMaxQueue || outQueue > kMaxQueue)
        return refuse(IE_MEMORY, ": Warteschlangen dieser Gr\xF6\xDF"
                                 "e gibt es nicht");
    if (slot < 0)
        return refuse(IE_MEMORY, ": zu viele offene Schnittstellen");
    Port& port = ports[slot];
    if (!port.line.rx.allocate(inQueue) || !port.line.tx.allocate(outQueue)) {
        ResetPort(port);
        return refuse(IE_MEMORY, ": kein Speicher f\xFCr die Warteschlangen");
    }
    int result = TerminalOpen(path, port.line, &lastOpenReason);
    if (result != 0) {
        ResetPort(port);
        return result;
    }
    port.used = true;
    port.name = key;
    return slot;
}

int GetCommOpenReason(LPSTR buffer, int size)
{
    std::lock_guard guard(lock);
    return CopyTextInto(lastOpenReason, buffer, size);
}

int GetCommDevice(LPCSTR name, LPSTR buffer, int size)
{
    std::string key = CommName(name);
    bool mapped = false;
    std::string path = IsComName(key) ? DevicePath(key, &mapped) : std::string();
    CopyTextInto(path, buffer, size);
    if (path.empty())
        return 0;
    return mapped ? 2 : 1;
}

int CheckCommDevice(LPCSTR path, LPSTR reason, int size)
{
    std::string why;
    int result = TerminalProbe(path != nullptr ? path : "", &why);
    CopyTextInto(result == 0 ? std::string() : why, reason, size);
    return result;
}

namespace
{

COMMTAPPROC tap = nullptr;

// What a read or write moved, and whether it found the device gone, for the tap; told once
// the port's lock is released.
struct Tapped {
    int event = 0; // 0: nothing to tell
    int count = 0;
    bool lost = false;
};

void Tell(int id, const Tapped& tapped, const void* bytes)
{
    if (tapped.event != 0)
        Tap(tapped.event == COMM_TAP_SENT, bytes, tapped.count);
    COMMTAPPROC listener = tap;
    if (listener == nullptr)
        return;
    if (tapped.event != 0)
        listener(id, tapped.event, static_cast<const char*>(bytes), tapped.count);
    if (tapped.lost)
        listener(id, COMM_TAP_LOST, nullptr, 0);
}

// Runs a serial call with the port table locked and, once it is released, tells the tap when
// the call was the first to find the port's device gone: the error check and the line
// settings find it as a read or a write does, and each loss is told once.
template <typename Call> int NoticingLoss(int id, Call call)
{
    Tapped tapped;
    int result;
    {
        std::lock_guard guard(lock);
        const Port* port = PortFor(id);
        const bool goneBefore = port != nullptr && port->line.gone;
        result = call();
        tapped.lost = port != nullptr && !goneBefore && port->line.gone;
    }
    Tell(id, tapped, nullptr);
    return result;
}

} // namespace

static int ReadState(int id, DCB* dcb)
{
    Port* port = PortFor(id);
    if (!port || !dcb)
        return IE_BADID;
    if (port->memory || port->line.fd < 0) {
        if (MemoryCommDevice* device = LiveMemory(*port))
            *dcb = device->state;
        else
            *dcb = DCB{};
        dcb->Id = static_cast<BYTE>(id);
        return 0;
    }
    return TerminalReadDcb(port->line.fd, static_cast<BYTE>(id), dcb);
}

int GetCommState(int id, DCB* dcb)
{
    return NoticingLoss(id, [id, dcb] { return ReadState(id, dcb); });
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

static int ApplyState(const DCB* dcb)
{
    Port* port = PortFor(dcb->Id);
    if (!port)
        return IE_BADID;
    if (int invalid = CheckDcb(*dcb))
        return invalid;
    if (port->memory || port->line.fd < 0) {
        MemoryCommDevice* device = LiveMemory(*port);
        if (!device)
            return IE_HARDWARE;
        device->state = *dcb;
        device->stateSets++;
        return 0;
    }
    if (port->line.gone)
        return IE_HARDWARE;
    return TerminalApplyDcb(port->line.fd, *dcb);
}

int SetCommState(const DCB* dcb)
{
    if (!dcb)
        return IE_BADID;
    return NoticingLoss(dcb->Id, [dcb] { return ApplyState(dcb); });
}

// ReadComm and WriteComm with the lock held; they are also the bytes the exchange log sees.
static int ReadPort(int id, void* buffer, int count)
{
    Port* port = PortFor(id);
    if (!port)
        return IE_BADID;
    if (!buffer || count <= 0)
        return 0;
    char* out = static_cast<char*>(buffer);
    if (port->memory || port->line.fd < 0) {
        MemoryCommDevice* device = LiveMemory(*port);
        if (!device)
            return 0;
        if (device->gone) {
            MarkGone(port->line);
            return 0;
        }
        int n = 0;
        while (n < count && !device->pending.empty()) {
            out[n++] = device->pending.front();
            device->pending.pop_front();
        }
        return n;
    }
    TerminalFlush(port->line);
    port->line.askedIdle = false;
    // The device is asked only when the queue cannot answer: a reply read one byte at a time
    // would otherwise cost a read and a poll for every byte.
    if (port->line.rx.size() < static_cast<std::size_t>(count))
        TerminalFill(port->line);
    return static_cast<int>(port->line.rx.pop(out, static_cast<std::size_t>(count)));
}

static int WritePort(int id, const void* buffer, int count)
{
    Port* port = PortFor(id);
    if (!port)
        return IE_BADID;
    if (!buffer || count <= 0)
        return 0;
    const char* in = static_cast<const char*>(buffer);
    if (port->memory || port->line.fd < 0) {
        if (MemoryCommDevice* device = LiveMemory(*port))
            device->received.append(in, static_cast<std::size_t>(count));
        return count;
    }
    TerminalFlush(port->line);
    std::size_t total = static_cast<std::size_t>(count);
    std::size_t accepted = 0;
    // A line that has gone takes nothing, and refusing the bytes would only make the caller
    // try again; CE_MODE has told it already.
    if (port->line.gone)
        return count;
    while (accepted < total) {
        std::size_t queued = port->line.tx.push(in + accepted, total - accepted);
        accepted += queued;
        std::size_t before = port->line.tx.size();
        TerminalFlush(port->line);
        if (port->line.gone)
            return count;
        if (queued == 0 && port->line.tx.size() == before)
            break;
    }
    if (accepted < total)
        port->line.errors |= CE_TXFULL;
    return static_cast<int>(accepted);
}

void SetCommTap(COMMTAPPROC newTap)
{
    tap = newTap;
}

int ReadComm(int id, void* buffer, int count)
{
    Tapped tapped;
    int n;
    {
        std::lock_guard guard(lock);
        const Port* port = PortFor(id);
        const bool goneBefore = port != nullptr && port->line.gone;
        n = ReadPort(id, buffer, count);
        if (n > 0)
            tapped = {COMM_TAP_RECEIVED, n, false};
        tapped.lost = port != nullptr && !goneBefore && port->line.gone;
    }
    Tell(id, tapped, buffer);
    return n;
}

int WriteComm(int id, const void* buffer, int count)
{
    Tapped tapped;
    int n;
    {
        std::lock_guard guard(lock);
        const Port* port = PortFor(id);
        const bool goneBefore = port != nullptr && port->line.gone;
        n = WritePort(id, buffer, count);
        // A line that has gone takes the bytes without sending them: they are not told as sent.
        if (n > 0 && !port->line.gone)
            tapped = {COMM_TAP_SENT, n, false};
        tapped.lost = port != nullptr && !goneBefore && port->line.gone;
    }
    Tell(id, tapped, buffer);
    return n;
}

static int CollectErrors(int id, COMSTAT* stat)
{
    Port* port = PortFor(id);
    if (stat)
        *stat = COMSTAT{};
    if (!port)
        return IE_BADID;
    if (port->memory || port->line.fd < 0) {
        MemoryCommDevice* device = LiveMemory(*port);
        if (device && device->gone)
            MarkGone(port->line);
        if (stat && device && !device->gone)
            stat->cbInQue = static_cast<UINT>(device->pending.size());
    } else {
        TerminalFlush(port->line);
        // Bytes still queued are news enough; the device is asked once they are taken. A
        // ReadComm that has just found the device alive and silent is news enough too, as
        // the exchange asks for the errors after every read: the next call asks again.
        bool justAsked = port->line.askedIdle && port->line.rx.size() == 0;
        if (stat != nullptr || (port->line.rx.size() == 0 && !justAsked))
            TerminalFill(port->line);
        port->line.askedIdle = false;
        if (stat) {
            stat->cbInQue = static_cast<UINT>(port->line.rx.size());
            stat->cbOutQue = static_cast<UINT>(port->line.tx.size());
        }
    }
    int errors = port->line.errors;
    port->line.errors = 0;
    return errors;
}

int GetCommError(int id, COMSTAT* stat)
{
    return NoticingLoss(id, [id, stat] { return CollectErrors(id, stat); });
}

int CloseComm(int id)
{
    std::lock_guard guard(lock);
    Port* port = PortFor(id);
    if (!port)
        return -1;
    if (port->memory || port->line.fd < 0) {
        if (MemoryCommDevice* device = LiveMemory(*port)) {
            device->isOpen = false;
            device->closes++;
        }
    } else {
        TerminalClose(port->line);
    }
    ResetPort(*port);
    return 0;
}
