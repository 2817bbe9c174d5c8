// SPDX-License-Identifier: MIT
// The adapter's non-volatile memory: the profile that &W stores, kept in a file across a
// restart of the simulator (a power cycle of the adapter) when --store names one.
#pragma once

#include <string>

#include "sim/modem.h"

namespace sim
{

// The file's text: a first line naming the format, then one "key=value" line each for echo,
// quiet, verbose, msn and every register that is not 0 (S27, S28, S59, S96 and S99 always).
std::string FormatStore(const Profile& p);
// Returns false for text that is not such a file (another file, or one edited wrongly); out
// is then unchanged.
bool ParseStore(const std::string& text, Profile& out);

enum class StoreRead {
    Missing, // no file yet: the adapter has never stored a profile
    Read,
    Bad, // the file is there but cannot be read or is not a stored profile; *error says why
};

StoreRead ReadStore(const std::string& path, Profile& out, std::string* error);
// Writes through a temporary file beside it, synced and renamed over it, so that the file
// holds the old or the new profile, never a part of one.
bool WriteStore(const std::string& path, const Profile& p, std::string* error);

} // namespace sim
