// SPDX-License-Identifier: MIT
// The exchange log: the header of an exchange, the lines that crossed the port with their
// times, the program's notes and the end, appended to a file under the XDG state folder.
//
// Bytes are gathered per direction into lines. A line ends with its line feed or its carriage
// return (a line feed right after that return still belongs to it), when the other side starts
// talking, and at the end. Line ends that come before any text (the "\r\n" in front of a
// modem's "OK") are kept for the line that follows, so "\r\nOK\r\n" is one line as the
// adapter framed it. Lines are written in the order they ended, each with the time of its
// last byte, one write per line; a tick never waits for more.
#include "program/exchange_log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

#include "link/exchange_record.h"
#include "platform/comm.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "revuvodi_version.h"

namespace
{

const char noDeviceText[] = "(kein Ger\xE4t)";
const char deviceLostText[] =
    "Ger\xE4t nicht mehr erreichbar (abgezogen, aufgelegt oder geschlossen)";
const char cannotWriteFormat[] = "Protokoll %s kann nicht geschrieben werden (%s: %s); der "
                                 "Austausch geht ohne Protokoll weiter";
const char openingText[] = "\xF6"
                           "ffnen";
const char renamingText[] = "umbenennen";
const char writingText[] = "schreiben";
const char makingFoldersText[] = "Ordner anlegen";

constexpr long rotateBytes = 1 << 20;
// A stream without line ends is cut into lines of this many bytes.
constexpr std::size_t longestLine = 4096;

using WallTime = std::chrono::system_clock::time_point;

// A finished line waiting to be written. Lines are written in the order they finished; one
// that ended in a carriage return waits (and those behind it with it) for the line feed
// that may still follow, so that the pair stays on its line.
struct HeldLine {
    std::string text;
    WallTime at{};
    bool final = true;
};

struct Direction {
    const char* arrow;
    std::string bytes;
    bool hasText = false;         // a byte that is not a line end
    WallTime last{};              // when the last byte came
    HeldLine* awaiting = nullptr; // its line that ended in CR, until the next byte
};

struct LogRecord {
    bool recording = false;
    HFILE file = HFILE_ERROR;
    long size = 0;
    bool complained = false; // the one message on stderr has been given
    Direction sent{"->", {}};
    Direction received{"<-", {}};
    std::deque<HeldLine> held;
    std::string path;
} exchangeLog;

std::string stamp(WallTime at, bool withDate)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
    // The local time of a second is looked up once (each look-up asks the system for its
    // time zone again); the lines of one second share it.
    static std::time_t lastSeconds = -1;
    static bool lastWithDate = false;
    static char text[40];
    if (seconds != lastSeconds || withDate != lastWithDate) {
        std::strftime(text, sizeof text, withDate ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S",
                      std::localtime(&seconds));
        lastSeconds = seconds;
        lastWithDate = withDate;
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(milliseconds));
    return std::string(text) + fraction;
}

std::string logFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/revuvodi";
    std::string home = PlatformHomeFolder();
    return (home.empty() ? std::string(".") : home) + "/.local/state/revuvodi";
}

void complain(const char* what, int error)
{
    if (exchangeLog.complained)
        return;
    exchangeLog.complained = true;
    // The path (UTF-8 as the file system names it) escaped, the system's text as it is; the
    // program's words are Windows-1252.
    char text[sizeof cannotWriteFormat + 4 * 4096 + 200];
    std::snprintf(text, sizeof text, cannotWriteFormat,
                  EscapeText(exchangeLog.path, TEXT_UTF8).c_str(), AnsiToUtf8(what).c_str(),
                  std::strerror(error));
    std::fprintf(stderr, "revuvodi: %s\n", text);
}

void closeFile()
{
    if (exchangeLog.file != HFILE_ERROR)
        PlatformCloseFile(exchangeLog.file);
    exchangeLog.file = HFILE_ERROR;
}

bool openFile()
{
    exchangeLog.file = PlatformAppendFile(exchangeLog.path.c_str());
    if (exchangeLog.file == HFILE_ERROR) {
        complain(openingText, errno);
        return false;
    }
    long size = PlatformFileSize(exchangeLog.file);
    exchangeLog.size = size > 0 ? size : 0;
    return true;
}

void rotate()
{
    closeFile();
    std::string older = exchangeLog.path + ".1";
    if (std::rename(exchangeLog.path.c_str(), older.c_str()) != 0 && errno != ENOENT)
        complain(renamingText, errno);
    openFile();
}

// One finished line (UTF-8, without its newline) to the file.
void writeLine(const std::string& line)
{
    if (exchangeLog.file == HFILE_ERROR)
        return;
    std::string text = line + "\n";
    if (exchangeLog.size > 0 && exchangeLog.size + static_cast<long>(text.size()) > rotateBytes) {
        rotate();
        if (exchangeLog.file == HFILE_ERROR)
            return;
    }
    if (PlatformWriteFile(exchangeLog.file, text.data(), text.size()) != 0) {
        complain(writingText, errno);
        closeFile();
        return;
    }
    exchangeLog.size += static_cast<long>(text.size());
}

void writeHeld()
{
    while (!exchangeLog.held.empty() && exchangeLog.held.front().final) {
        const HeldLine& line = exchangeLog.held.front();
        writeLine(stamp(line.at, false) + " " + line.text);
        exchangeLog.held.pop_front();
    }
}

// The direction's line so far becomes a finished line; `awaitingLf` when it ended in CR.
void finish(Direction& direction, bool awaitingLf)
{
    if (direction.bytes.empty())
        return;
    exchangeLog.held.push_back(
        {std::string(direction.arrow) + " " + EscapeText(direction.bytes, TEXT_BYTES),
         direction.last, !awaitingLf});
    direction.awaiting = awaitingLf ? &exchangeLog.held.back() : nullptr;
    direction.bytes.clear();
    direction.hasText = false;
    writeHeld();
}

// The next byte has come: a line that waited for its LF takes it or is final without.
bool settle(Direction& direction, char byte)
{
    HeldLine* line = direction.awaiting;
    if (line == nullptr)
        return false;
    direction.awaiting = nullptr;
    line->final = true;
    bool taken = byte == '\n';
    if (taken)
        line->text += "\\n";
    writeHeld();
    return taken;
}

void take(Direction& direction, Direction& other, const char* bytes, std::size_t count)
{
    if (count == 0)
        return;
    // The other side's unfinished text is a line of its own once this side talks.
    if (other.hasText)
        finish(other, false);
    WallTime now = std::chrono::system_clock::now();
    for (std::size_t i = 0; i < count; ++i) {
        char byte = bytes[i];
        if (settle(direction, byte))
            continue;
        bool lineEnd = byte == '\n' || byte == '\r';
        direction.bytes += byte;
        direction.last = now;
        if (!lineEnd)
            direction.hasText = true;
        if (direction.hasText && lineEnd)
            finish(direction, byte == '\r');
        else if (direction.bytes.size() >= longestLine)
            finish(direction, false);
    }
}

// A text of the program's: Windows-1252 to UTF-8, its own line breaks kept visible.
std::string programText(LPCSTR text)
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
void flushAll()
{
    finish(exchangeLog.sent, false);
    finish(exchangeLog.received, false);
    for (HeldLine& line : exchangeLog.held)
        line.final = true;
    exchangeLog.sent.awaiting = exchangeLog.received.awaiting = nullptr;
    writeHeld();
}

void stop()
{
    flushAll();
    exchangeLog.recording = false;
    SetCommTap(nullptr);
}

void writeNote(LPCSTR text)
{
    flushAll();
    writeLine(stamp(std::chrono::system_clock::now(), false) + " -- " + programText(text));
}

// A name from the profile (Windows-1252) as the log shows it.
std::string profileName(const char* name)
{
    return AnsiToUtf8(EscapeText(name, TEXT_ANSI));
}

// The header's port: the COM name and the device it led to, or that the profile names none.
std::string portPart(const ExchangeSettingsUsed& used)
{
    if (used.portName[0] == '\0')
        return programText(PortMissingText);
    return profileName(used.portName) + " = " +
           (used.device[0] != '\0' ? profileName(used.device) : programText(noDeviceText));
}

std::string speedPart(const ExchangeSettingsUsed& used)
{
    if (used.baudText[0] == '\0')
        return programText(SpeedMissingText);
    return profileName(used.baudText) + " Baud";
}

// What crosses the port while an exchange is recorded.
void tapPort(int, int event, const char* bytes, int count)
{
    if (!exchangeLog.recording)
        return;
    std::size_t length = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (event == COMM_TAP_SENT)
        take(exchangeLog.sent, exchangeLog.received, bytes, length);
    else if (event == COMM_TAP_RECEIVED)
        take(exchangeLog.received, exchangeLog.sent, bytes, length);
    else if (event == COMM_TAP_LOST)
        writeNote(deviceLostText);
}

} // namespace

LPCSTR exchangeLogPath()
{
    static std::string path;
    path = logFolder() + "/exchange.log";
    return path.c_str();
}

void beginExchangeLog(const ExchangeOutcome& outcome, const ExchangeSettingsUsed& used)
{
    if (exchangeLog.recording)
        stop();
    closeFile();
    exchangeLog.path = exchangeLogPath();
    if (!PlatformMakeFoldersFor(exchangeLog.path))
        complain(makingFoldersText, errno);
    else
        openFile(); // a full log moves on with the header's line
    exchangeLog.recording = true;
    SetCommTap(tapPort);
    writeLine(stamp(std::chrono::system_clock::now(), true) +
              " === revuvodi " REVUVODI_VERSION ", " + programText(exchangeSideName(outcome.side)) +
              (outcome.action == CheckAction
                   ? " (" + programText(exchangeActionName(CheckAction)) + ")"
                   : std::string()) +
              ", " + portPart(used) + ", " + speedPart(used));
}

void noteExchangeLog(LPCSTR text)
{
    if (exchangeLog.recording)
        writeNote(text);
}

void endExchangeLog(const ExchangeOutcome& outcome)
{
    if (!exchangeLog.recording)
        return;
    stop();
    char described[sizeof outcome.endText + sizeof outcome.detail + 40];
    writeLine(stamp(std::chrono::system_clock::now(), false) +
              " == " + programText(describeOutcome(outcome, described, sizeof described)));
    closeFile();
}
