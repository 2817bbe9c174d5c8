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
        char reason[512] = {};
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

void Print(const std::string& ansi)
{
    std::fputs(AnsiToUtf8(ansi).c_str(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int PlatformListPorts()
{
    std::vector<ComState> states = ComStates();
    Print(std::string("Profil: ") + Utf8ToAnsi(PlatformProfilePath()));
    for (const ComState& state : states) {
        const char* origin = state.origin == 2 ? "[SerialDevices]" : "Voreinstellung";
        Print(state.name + " = " + (state.device.empty() ? "(kein Ger\xE4t)" : state.device) +
              " (" + origin + "): " + (state.usable ? "nutzbar" : state.reason));
    }
    Print("");
    Print("Serielle Ger\xE4te an diesem Rechner, mit der Zeile f\xFCr [SerialDevices]:");
    std::vector<Found> found = SerialDevices();
    if (found.empty())
        Print("  keine gefunden");
    for (const Found& device : found) {
        std::string path = Utf8ToAnsi(device.path);
        std::string shown =
            device.target.empty() ? path : path + " -> " + Utf8ToAnsi(device.target);
        Print("  " + shown + "  " + SuggestedName(states, device.path) + "=" + path);
    }
    Print("");
    Print("Zuordnen mit: revuvodi --map COMn=GER\xC4T (Pfade unter /dev/serial/by-id bleiben "
          "beim Umstecken gleich)");
    std::fflush(stdout);
    return 0;
}

int PlatformMapPort(const char* assignment)
{
    std::string text = Utf8ToAnsi(assignment != nullptr ? assignment : "");
    std::size_t equals = text.find('=');
    std::string name = text.substr(0, equals);
    for (char& c : name)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    bool known = name.size() == 4 && name.compare(0, 3, "COM") == 0 && name[3] >= '1' &&
                 name[3] < '1' + kComCount;
    if (equals == std::string::npos || !known) {
        std::fprintf(stderr, "revuvodi: --map erwartet COMn=GERÄT mit COM1 bis COM4, nicht „%s“\n",
                     assignment != nullptr ? assignment : "");
        return 2;
    }
    std::string device = text.substr(equals + 1);
    if (!device.empty() && device[0] != '/') {
        std::fprintf(stderr,
                     "revuvodi: --map braucht den vollständigen Pfad des Geräts (/dev/...), "
                     "nicht „%s“\n",
                     AnsiToUtf8(device).c_str());
        return 2;
    }
    // An empty device takes the key away: the name leads to its default again.
    if (!WriteProfileString("SerialDevices", name.c_str(),
                            device.empty() ? nullptr : device.c_str())) {
        std::fprintf(stderr, "revuvodi: Profil %s kann nicht geschrieben werden\n",
                     PlatformProfilePath());
        return 1;
    }
    char mapped[PATH_MAX] = {};
    GetCommDevice(name.c_str(), mapped, sizeof mapped);
    char reason[512] = {};
    bool usable = CheckCommDevice(mapped, reason, sizeof reason) == 0;
    Print(name + " = " + mapped + (device.empty() ? " (Voreinstellung)" : "") +
          ", eingetragen in " + Utf8ToAnsi(PlatformProfilePath()));
    Print(std::string("Zustand: ") + (usable ? "nutzbar" : reason));
    std::fflush(stdout);
    return 0;
}
