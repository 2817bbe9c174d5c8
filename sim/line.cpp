// SPDX-License-Identifier: MIT
// The simulated ISDN line: publishing, reading and removing adapter entries in a shared
// directory, and resolving a dialled number against them.
#include "sim/line.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sim
{

namespace fs = std::filesystem;

namespace
{
// Keeps the simulated line as small key=value text files, one per adapter, and resolves a call by
// comparing the dialled number with them. FormatEntry and ParseEntry fix the text, PublishEntry
// and ReadEntries carry it to and from the directory, and ResolveDial decides on the entries it is
// handed without touching the disk. Nothing is remembered between calls, so a caller reads the
// directory again to see who is there now.
const char kSuffix[] = ".adapter";

std::string EntryPath(const std::string& dir, const std::string& name)
{
    return (fs::path(dir) / (name + kSuffix)).string();
}
} // namespace

std::string FormatEntry(const LineEntry& e)
{
    return "area=" + e.area + "\nmsn=" + e.msn + "\neib=" + (e.eib ? "1" : "0") + "\n";
}

// Keys may come in any order, unknown ones are skipped and the last of a repeated key wins. All
// three must be present, though a value may be empty. When the result is false, out may already
// hold some of the fields.
bool ParseEntry(const std::string& text, LineEntry& out)
{
    std::istringstream in(text);
    std::string line;
    bool area = false, msn = false, eib = false;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (key == "area") {
            out.area = value;
            area = true;
        } else if (key == "msn") {
            out.msn = value;
            msn = true;
        } else if (key == "eib") {
            out.eib = value == "1";
            eib = true;
        }
    }
    return area && msn && eib;
}

bool PublishEntry(const std::string& dir, const LineEntry& e, std::string* error)
{
    std::error_code ec;
    // A failure here is not looked at, because opening the temporary file then fails and is
    // reported below.
    fs::create_directories(dir, ec);
    std::string target = EntryPath(dir, e.name);
    // A leading dot and another suffix keep the temporary file out of ReadEntries().
    std::string temp =
        (fs::path(dir) / ("." + e.name + ".tmp" + std::to_string(getpid()))).string();
    {
        std::ofstream out(temp, std::ios::trunc);
        out << FormatEntry(e);
        // Flushing first makes a failed write show in the stream state before the rename.
        out.flush();
        if (!out) {
            if (error)
                *error = "cannot write " + temp;
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        if (error)
            *error = "cannot rename " + temp + " to " + target;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

void RemoveEntry(const std::string& dir, const std::string& name)
{
    std::remove(EntryPath(dir, name).c_str());
}

std::vector<LineEntry> ReadEntries(const std::string& dir, const std::string& self)
{
    std::vector<LineEntry> entries;
    std::error_code ec;
    // A directory that cannot be opened gives an end iterator, hence an empty list.
    for (const auto& item : fs::directory_iterator(dir, ec)) {
        std::string file = item.path().filename().string();
        if (file.empty() || file[0] == '.' || item.path().extension() != kSuffix)
            continue;
        std::string name = item.path().stem().string();
        if (name == self)
            continue;
        std::ifstream in(item.path());
        std::stringstream text;
        text << in.rdbuf();
        LineEntry e;
        e.name = name;
        if (ParseEntry(text.str(), e))
            entries.push_back(e);
    }
    return entries;
}

DialOutcome ResolveDial(const std::vector<LineEntry>& entries, const std::string& callerArea,
                        const std::string& area, const std::string& subscriber)
{
    const std::string& wanted = area.empty() ? callerArea : area;
    DialOutcome out;
    out.cause = kCauseUnallocated;
    // An entry may carry an empty msn, which an empty number would otherwise match.
    if (subscriber.empty())
        return out;
    for (const auto& e : entries) {
        if (e.area != wanted || e.msn != subscriber)
            continue;
        if (e.eib) {
            out.connected = true;
            out.cause = 0;
            out.peer = e.name;
            return out;
        }
        // The search goes on after a refusal, since a later entry with the same number may accept.
        // If none does, the last refusing one is named as peer.
        out.cause = kCauseCallRejected;
        out.peer = e.name;
    }
    return out;
}

} // namespace sim
