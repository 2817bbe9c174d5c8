// SPDX-License-Identifier: MIT
// A profile of many parameter sets for the benchmarks, written at once (storing them one by
// one would measure the set-up, not the operation), and its removal.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/windows.h"

enum class RecordOrder {
    AsIndexed, // the records in the order of their index entries, as the program stores them
    Reversed,  // the other way round, as no listing can follow along
};

// Writes a profile with count sets Set0... (Set0 current) and makes it the program's profile.
inline std::string makeProfile(int count, RecordOrder order = RecordOrder::AsIndexed)
{
    char path[] = "/tmp/revuvodi-sets-bench-XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[ZELK_REVUVODI]\r\nCURRPAR=Set0\r\n";
    for (int i = 0; i < count; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "PARA%03d=Set%d\r\n", i, i);
        out << line;
    }
    for (int n = 0; n < count; ++n) {
        int i = order == RecordOrder::AsIndexed ? n : count - 1 - n;
        out << "Set" << i << "=X1 2 N089 M" << 1000 + i << " T00\r\n";
    }
    out.close();
    PlatformSetProfilePath(path);
    return path;
}

inline void dropProfile(const std::string& path)
{
    PlatformSetProfilePath(nullptr);
    std::remove(path.c_str());
    std::remove((path + ".lock").c_str());
}
