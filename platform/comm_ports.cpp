// SPDX-License-Identifier: MIT
// The port overview and the mapping of a COM name from the command line: where COM1 to COM4
// lead and whether those devices work, the serial devices the machine has, and one
// [SerialDevices] key written through the profile functions.

#include "platform/comm_ports.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/comm.h"
#include "platform/comm_terminal.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace
{

constexpr int kComCount = 4;
// A reason names its device escaped, which may take four bytes for each of the path's.
constexpr int kReasonSize = 4 * PATH_MAX + 512;

// Why --map stores nothing (Windows-1252): the device as typed stands between the opening
// quote and the rest.
const char kMapRefused[] = "revuvodi: --map: \x84";
const char kMapNotText[] = "\x93 enth\xE4lt Bytes, die in UTF-8 kein Zeichen sind";
const char kMapControl[] = "\x93 enth\xE4lt das Steuerzeichen ";
const char kMapCodePage[] = "\x93 enth\xE4lt \x84";
const char kMapCodePageEnd[] = "\x93, das das Profil (Windows-1252) nicht speichern kann";
const char kMapTooLong[] = "\x93 ist %zu Bytes lang, l\xE4nger als ein Pfad hier sein kann (%d)";
const char kMapNotWritten[] = "revuvodi: --map: %s wurde nicht zugeordnet\n";
// How much of a refused device a message shows.
constexpr std::size_t kShownBytes = 80;

struct ComState {
    std::string name;
    std::string device; // Windows-1252, as the profile holds it
    int origin = 0;     // GetCommDevice's result
    bool usable = false;
    std::string reason;
};

std::string RealPath(const std::string& path)
{
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
}

std::vector<std::string> Entries(const std::string& folder, const char* prefix)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name.rfind(prefix, 0) == 0)
                names.push_back(folder + "/" + name);
        }
        ::closedir(dir);
    }
    // ttyS2 before ttyS10: by length first, then by name.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

// The 8250 driver makes ttyS nodes for ports that have no chip behind them; sysfs gives
// those the port type 0.
bool HasUart(const std::string& device)
{
    std::string name = device.substr(device.find_last_of('/') + 1);
    std::FILE* type = std::fopen(("/sys/class/tty/" + name + "/type").c_str(), "re");
    if (type == nullptr)
        return true;
    int value = 0;
    bool known = std::fscanf(type, "%d", &value) == 1;
    std::fclose(type);
    return !known || value != 0;
}

struct Found {
    std::string path;
    std::string target; // for a by-id link, the device it points to
};

std::vector<Found> SerialDevices()
{
    std::vector<Found> found;
    for (const std::string& link : Entries("/dev/serial/by-id", ""))
        found.push_back({link, RealPath(link)});
    for (const char* prefix : {"ttyUSB", "ttyACM"})
        for (const std::string& device : Entries("/dev", prefix))
            found.push_back({device, ""});
    for (const std::string& device : Entries("/dev", "ttyS"))
        if (HasUart(device))
            found.push_back({device, ""});
    return found;
}

std::vector<ComState> ComStates()
{
    std::vector<ComState> states;
    for (int i = 1; i <= kComCount; ++i) {
        ComState state;
        state.name = "COM" + std::to_string(i);
        char device[PATH_MAX] = {};
        state.origin = GetCommDevice(state.name.c_str(), device, sizeof device);
        state.device = device;
        char reason[kReasonSize] = {};
        if (state.origin == 0) {
            state.reason = state.name + " ist kein Ger\xE4t zugeordnet";
        } else {
            state.usable = CheckCommDevice(device, reason, sizeof reason) == 0;
            state.reason = reason;
            // The overview shows the devices right below.
            std::size_t hint = state.reason.rfind(kSeePorts);
            if (hint != std::string::npos && hint + std::strlen(kSeePorts) == state.reason.size())
                state.reason.erase(hint);
        }
        states.push_back(state);
    }
    return states;
}

// The COM name a found device would best go to: the one that leads to it already, else the
// first that leads nowhere usable, else COM1.
std::string SuggestedName(const std::vector<ComState>& states, const std::string& device)
{
    std::string real = RealPath(device);
    for (const ComState& state : states)
        if (state.origin != 0 && RealPath(AnsiToUtf8(state.device)) == real)
            return state.name;
    for (const ComState& state : states)
        if (!state.usable)
            return state.name;
    return states.front().name;
}

// A device as typed, for a message: escaped as every path is shown (EscapeText), at most
// about kShownBytes of it, cut between characters.
std::string Shown(const std::string& utf8)
{
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (out.size() >= kShownBytes) {
            out += "\u2026";
            break;
        }
        const auto length = static_cast<std::size_t>(std::max(Utf8Decode(utf8, pos, nullptr), 1));
        out += EscapeText(std::string_view(utf8).substr(pos, length), TEXT_UTF8);
        pos += length;
    }
    return out;
}

// Why the device (UTF-8, as the command line brings it) cannot be stored as it was typed, as
// UTF-8 to follow the device in kMapRefused; empty when it can. The profile holds
// Windows-1252, and what it holds is opened as a path.
std::string MapRefusal(const std::string& device)
{
    // What a decoder puts for bytes that were no character: as good as those bytes.
    constexpr unsigned long kReplacement = 0xFFFD;
    for (std::size_t pos = 0; pos < device.size();) {
        unsigned long cp = 0;
        const int length = Utf8Decode(device, pos, &cp);
        const std::string character = device.substr(pos, static_cast<std::size_t>(length));
        if (length == 0 || cp == kReplacement)
            return AnsiToUtf8(kMapNotText);
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F))
            return AnsiToUtf8(kMapControl) + Shown(character);
        if (AnsiFromCodePoint(cp) < 0)
            return AnsiToUtf8(kMapCodePage) + character + AnsiToUtf8(kMapCodePageEnd);
        pos += static_cast<std::size_t>(length);
    }
    // PATH_MAX counts the NUL.
    if (device.size() >= PATH_MAX) {
        char text[sizeof kMapTooLong + 40];
        std::snprintf(text, sizeof text, kMapTooLong, device.size(), PATH_MAX - 1);
        return AnsiToUtf8(text);
    }
    return "";
}

// A line of the overview, as UTF-8.
void Print(const std::string& utf8)
{
    std::fputs(utf8.c_str(), stdout);
    std::fputc('\n', stdout);
}

// The platform's words (Windows-1252) for a line of Print.
std::string Words(const std::string& ansi)
{
    return AnsiToUtf8(ansi);
}

// A device as the profile holds it (Windows-1252), escaped, for a line of Print.
std::string ShownDevice(const std::string& ansi)
{
    return AnsiToUtf8(EscapeText(ansi, TEXT_ANSI));
}

// A path as the file system names it (UTF-8, or any bytes), escaped, for a line of Print.
std::string ShownPath(const std::string& name)
{
    return EscapeText(name, TEXT_UTF8);
}

} // namespace

int PlatformListPorts()
{
    std::vector<ComState> states = ComStates();
    Print(Words("Profil: ") + ShownPath(PlatformProfilePath()));
    for (const ComState& state : states) {
        const char* origin = state.origin == 2 ? "[SerialDevices]" : "Voreinstellung";
        Print(state.name + " = " +
              (state.device.empty() ? Words("(kein Ger\xE4t)") : ShownDevice(state.device)) + " (" +
              Words(origin) + "): " + (state.usable ? Words("nutzbar") : Words(state.reason)));
    }
    Print("");
    Print(Words("Serielle Ger\xE4te an diesem Rechner, mit der Zeile f\xFCr [SerialDevices]:"));
    std::vector<Found> found = SerialDevices();
    if (found.empty())
        Print(Words("  keine gefunden"));
    for (const Found& device : found) {
        std::string path = ShownPath(device.path);
        std::string shown = device.target.empty() ? path : path + " -> " + ShownPath(device.target);
        Print("  " + shown + "  " + SuggestedName(states, device.path) + "=" + path);
    }
    Print("");
    Print(Words("Zuordnen mit: revuvodi --map COMn=GER\xC4T (Pfade unter /dev/serial/by-id "
                "bleiben beim Umstecken gleich)"));
    std::fflush(stdout);
    return 0;
}

int PlatformMapPort(const char* assignment)
{
    const std::string typed = assignment != nullptr ? assignment : "";
    std::size_t equals = typed.find('=');
    std::string name = typed.substr(0, equals);
    for (char& c : name)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    bool known = name.size() == 4 && name.compare(0, 3, "COM") == 0 && name[3] >= '1' &&
                 name[3] < '1' + kComCount;
    if (equals == std::string::npos || !known) {
        std::fprintf(stderr, "revuvodi: --map erwartet COMn=GERÄT mit COM1 bis COM4, nicht „%s“\n",
                     Shown(typed).c_str());
        return 2;
    }
    const std::string device = typed.substr(equals + 1);
    if (const std::string why = MapRefusal(device); !why.empty()) {
        std::fprintf(stderr, "%s%s%s\n", AnsiToUtf8(kMapRefused).c_str(), Shown(device).c_str(),
                     why.c_str());
        return 2;
    }
    if (!device.empty() && device[0] != '/') {
        std::fprintf(stderr,
                     "revuvodi: --map braucht den vollständigen Pfad des Geräts (/dev/...), "
                     "nicht „%s“\n",
                     Shown(device).c_str());
        return 2;
    }
    // An empty device takes the key away: the name leads to its default again. The profile
    // says why when it cannot be written.
    const std::string stored = Utf8ToAnsi(device);
    if (!WriteProfileString("SerialDevices", name.c_str(),
                            stored.empty() ? nullptr : stored.c_str())) {
        std::fprintf(stderr, kMapNotWritten, name.c_str());
        return 1;
    }
    char mapped[PATH_MAX] = {};
    GetCommDevice(name.c_str(), mapped, sizeof mapped);
    char reason[kReasonSize] = {};
    bool usable = CheckCommDevice(mapped, reason, sizeof reason) == 0;
    Print(name + " = " + ShownDevice(mapped) + (stored.empty() ? " (Voreinstellung)" : "") +
          ", eingetragen in " + ShownPath(PlatformProfilePath()));
    Print(Words("Zustand: ") + Words(usable ? "nutzbar" : reason));
    std::fflush(stdout);
    return 0;
}
