// SPDX-License-Identifier: MIT
// The exchange log: the header of an exchange, the lines that crossed the port with their
// times, the program's notes and the end text, appended to a file under the XDG state folder.
//
// Bytes are gathered per direction into lines. A line ends with its line feed or its carriage
// return (a line feed right after that return still belongs to it), when the other side starts
// talking, and at the end. Line ends that come before any text (the "\r\n" in front of a
// modem's "OK") are kept for the line that follows, so "\r\nOK\r\n" is one line as the
// adapter framed it. Lines are written in the order they ended, each with the time of its
// last byte, one write() per line; a tick never waits for more.

#include "platform/comm_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/comm.h"
#include "platform/comm_name.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "revuvodi_version.h"

namespace
{

constexpr off_t kRotateBytes = 1 << 20;
// A stream without line ends is cut into lines of this many bytes.
constexpr std::size_t kLongestLine = 4096;

// A finished line waiting to be written. Lines are written in the order they finished; one
// that ended in a carriage return waits (and those behind it with it) for the line feed
// that may still follow, so that the pair stays on its line.
struct Held {
    std::string text;
    timespec at{};
    bool final = true;
};

struct Direction {
    const char* arrow;
    std::string bytes;
    bool hasText = false;     // a byte that is not a line end
    timespec last{};          // when the last byte came
    Held* awaiting = nullptr; // its line that ended in CR, until the next byte
};

struct LogState {
    bool recording = false;
    std::string comName;
    int fd = -1;
    off_t size = 0;
    bool complained = false; // the one message on stderr has been given
    Direction sent{"->", {}};
    Direction received{"<-", {}};
    std::deque<Held> held;
    std::string path;
} state;

std::mutex lock;

timespec Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

std::string Stamp(const timespec& at, bool withDate)
{
    tm local{};
    localtime_r(&at.tv_sec, &local);
    char text[40];
    std::strftime(text, sizeof text, withDate ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S", &local);
    char ms[8];
    std::snprintf(ms, sizeof ms, ".%03d", static_cast<int>(at.tv_nsec / 1000000 % 1000));
    return std::string(text) + ms;
}

// The bytes of one logged line as the log shows them.
std::string CommLogEscape(const char* bytes, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string Folder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/revuvodi";
    std::string home = PlatformHomeFolder();
    return (home.empty() ? std::string(".") : home) + "/.local/state/revuvodi";
}

void Complain(const std::string& what, int error)
{
    if (state.complained)
        return;
    state.complained = true;
    std::string text = "Protokoll " + state.path + " kann nicht geschrieben werden (" + what +
                       ": " + std::strerror(error) + "); der Austausch geht ohne Protokoll weiter";
    std::fprintf(stderr, "revuvodi: %s\n", text.c_str());
}

void CloseFile()
{
    if (state.fd >= 0)
        ::close(state.fd);
    state.fd = -1;
}

bool OpenFile()
{
    state.fd =
        ::open(state.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (state.fd < 0) {
        Complain("\u00f6ffnen", errno);
        return false;
    }
    struct stat st {
    };
    state.size = ::fstat(state.fd, &st) == 0 ? st.st_size : 0;
    return true;
}

void Rotate()
{
    CloseFile();
    std::string older = state.path + ".1";
    if (::rename(state.path.c_str(), older.c_str()) != 0 && errno != ENOENT)
        Complain("umbenennen", errno);
    OpenFile();
}

// One finished line (UTF-8, without its newline) to the file.
void WriteLine(const std::string& line)
{
    if (state.fd < 0)
        return;
    std::string text = line + "\n";
    if (state.size > 0 && state.size + static_cast<off_t>(text.size()) > kRotateBytes) {
        Rotate();
        if (state.fd < 0)
            return;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(state.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Complain("schreiben", n < 0 ? errno : ENOSPC);
            CloseFile();
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    state.size += static_cast<off_t>(done);
}

void WriteHeld()
{
    while (!state.held.empty() && state.held.front().final) {
        const Held& line = state.held.front();
        WriteLine(Stamp(line.at, false) + " " + line.text);
        state.held.pop_front();
    }
}

// The direction's line so far becomes a finished line; `awaitingLf` when it ended in CR.
void Finish(Direction& direction, bool awaitingLf)
{
    if (direction.bytes.empty())
        return;
    state.held.push_back({std::string(direction.arrow) + " " +
                              CommLogEscape(direction.bytes.data(), direction.bytes.size()),
                          direction.last, !awaitingLf});
    direction.awaiting = awaitingLf ? &state.held.back() : nullptr;
    direction.bytes.clear();
    direction.hasText = false;
    WriteHeld();
}

// The next byte has come: a line that waited for its LF takes it or is final without.
bool Settle(Direction& direction, char byte)
{
    Held* line = direction.awaiting;
    if (line == nullptr)
        return false;
    direction.awaiting = nullptr;
    line->final = true;
    bool taken = byte == '\n';
    if (taken)
        line->text += "\\n";
    WriteHeld();
    return taken;
}

void Take(Direction& direction, Direction& other, const char* bytes, std::size_t count)
{
    if (count == 0)
        return;
    // The other side's unfinished text is a line of its own once this side talks.
    if (other.hasText)
        Finish(other, false);
    timespec now = Now();
    for (std::size_t i = 0; i < count; ++i) {
        char byte = bytes[i];
        if (Settle(direction, byte))
            continue;
        bool lineEnd = byte == '\n' || byte == '\r';
        direction.bytes += byte;
        direction.last = now;
        if (!lineEnd)
            direction.hasText = true;
        if (direction.hasText && lineEnd)
            Finish(direction, byte == '\r');
        else if (direction.bytes.size() >= kLongestLine)
            Finish(direction, false);
    }
}

// A text of the program's: Windows-1252 to UTF-8, its own line breaks kept visible.
std::string ProgramText(LPCSTR text)
{
    std::string out;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '\r')
            out += "\\r";
        else if (*p == '\n')
            out += "\\n";
        else
            out += *p;
    }
    return AnsiToUtf8(out);
}

// Everything gathered is a line now, and written.
void FlushAll()
{
    Finish(state.sent, false);
    Finish(state.received, false);
    for (Held& line : state.held)
        line.final = true;
    state.sent.awaiting = state.received.awaiting = nullptr;
    WriteHeld();
}

void Stop()
{
    FlushAll();
    state.recording = false;
    state.comName.clear();
}

} // namespace

const char* PlatformExchangeLogPath()
{
    std::lock_guard guard(lock);
    static std::string path;
    path = Folder() + "/exchange.log";
    return path.c_str();
}

void ExchangeLogBegin(LPCSTR side, LPCSTR comName, LPCSTR speed)
{
    char device[512] = {};
    GetCommDevice(comName, device, sizeof device);
    std::lock_guard guard(lock);
    if (state.recording)
        Stop();
    CloseFile();
    state.path = Folder() + "/exchange.log";
    if (!PlatformMakeFoldersFor(state.path))
        Complain("Ordner anlegen", errno);
    else
        OpenFile(); // a full log moves on with the header's line
    std::string name = comName != nullptr ? comName : "";
    state.recording = true;
    state.comName = CommName(comName); // as the port table names the port
    std::string header = Stamp(Now(), true) + " === revuvodi " REVUVODI_VERSION ", " +
                         ProgramText(side) + ", " + ProgramText(name.c_str()) + " = " +
                         ProgramText(device[0] != '\0' ? device : "(kein Ger\xE4t)") + ", " +
                         ProgramText(speed) + " Baud";
    WriteLine(header);
}

void ExchangeLogNote(LPCSTR text)
{
    std::lock_guard guard(lock);
    if (!state.recording)
        return;
    FlushAll();
    WriteLine(Stamp(Now(), false) + " -- " + ProgramText(text));
}

void ExchangeLogEnd(LPCSTR text)
{
    std::lock_guard guard(lock);
    if (!state.recording)
        return;
    Stop();
    WriteLine(Stamp(Now(), false) + " == " + ProgramText(text));
    CloseFile();
}

void ReportProblem(LPCSTR text)
{
    std::fprintf(stderr, "revuvodi: %s\n", AnsiToUtf8(text != nullptr ? text : "").c_str());
}

void CommLogSent(const std::string& comName, const char* bytes, std::size_t count)
{
    std::lock_guard guard(lock);
    if (state.recording && comName == state.comName)
        Take(state.sent, state.received, bytes, count);
}

void CommLogReceived(const std::string& comName, const char* bytes, std::size_t count)
{
    std::lock_guard guard(lock);
    if (state.recording && comName == state.comName)
        Take(state.received, state.sent, bytes, count);
}
