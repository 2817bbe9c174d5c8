// SPDX-License-Identifier: MIT
// The shared ISDN line: adapters that share one directory can call each other.
// Each adapter publishes what a caller needs to know of it in DIR/<name>.adapter.
#pragma once

#include <string>
#include <vector>

namespace sim
{

struct LineEntry {
    std::string name;
    std::string area;
    std::string msn;
    bool eib = false;

    bool operator==(const LineEntry&) const = default;
};

struct DialOutcome {
    bool connected = false;
    int cause = 0;    // ISDN release cause when not connected
    std::string peer; // name of the adapter reached
};

// Release causes given to a caller.
constexpr int kCauseUnallocated = 1;   // no adapter has that number
constexpr int kCauseCallRejected = 21; // the adapter is there but refuses the EIB protocol

std::string FormatEntry(const LineEntry& e);
// Returns false for text that is not an entry (a half-written or foreign file).
bool ParseEntry(const std::string& text, LineEntry& out);

// Writes DIR/<name>.adapter through a temporary file and a rename, so that a reader never
// sees half of it.
bool PublishEntry(const std::string& dir, const LineEntry& e, std::string* error);
void RemoveEntry(const std::string& dir, const std::string& name);
// Every readable entry in DIR except the one named `self`.
std::vector<LineEntry> ReadEntries(const std::string& dir, const std::string& self);

// An empty dialled area means the caller's own area.
DialOutcome ResolveDial(const std::vector<LineEntry>& entries, const std::string& callerArea,
                        const std::string& area, const std::string& subscriber);

} // namespace sim
