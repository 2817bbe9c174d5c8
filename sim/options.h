// SPDX-License-Identifier: MIT
// The command line of revuvodi-adapter-sim.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/modem.h"

namespace sim
{

enum class DialMode { Connect, Release, Silent, Line };
// What a flood sends without end: numbered text lines, NUL bytes, or random bytes.
enum class FloodKind { Text, Nul, Garbage };

struct Faults {
    bool silence = false;
    bool split = false;
    bool longLine = false;
    bool flood = false;
    FloodKind floodKind = FloodKind::Text;
    bool nul = false;
    bool garbage = false;
    std::optional<long> hangupAfter; // bytes received before the master is closed
};

struct Options {
    ModemSettings modem;
    DialMode dial = DialMode::Connect;
    int dialDelayMs = 1500;
    std::string lineDir;
    std::string area = "089";
    std::string name; // empty: the process id
    Faults faults;
    std::string link;
    std::string record;
    std::string store; // the stored profile's file; empty: kept in memory only
    unsigned seed = 1;
    bool verbose = false;
    bool help = false;
};

// args without the program name. On failure returns nothing and sets *error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string Usage();

} // namespace sim
