// SPDX-License-Identifier: MIT
// Another process writing the profile, for the tests of crashes and of concurrent writers.
//
//   profile_writer PATH SECTION PREFIX FIRST LAST MODULO
//
// Waits for the end of its standard input (so that several can be started at once), then
// for i = FIRST .. LAST (LAST < 0: until killed) writes the key PREFIX<n> = i, where n is
// i % MODULO, or i itself when MODULO is 0. Exits 1 when a write fails. When descriptor 3
// is open, one byte goes to it after the first write, so that a test knows it is running.
#include <cstdlib>
#include <string>

#include "platform/profile.h"
#include "tests/writer_process.h"

int main(int argc, char** argv)
{
    if (argc != 7)
        return 2;
    waitForStartSignal();
    PlatformSetProfilePath(argv[1]);
    const long first = std::strtol(argv[4], nullptr, 10);
    const long last = std::strtol(argv[5], nullptr, 10);
    const long modulo = std::strtol(argv[6], nullptr, 10);
    for (long i = first; last < 0 || i <= last; ++i) {
        std::string key = argv[3] + std::to_string(modulo > 0 ? i % modulo : i);
        if (!WriteProfileString(argv[2], key.c_str(), std::to_string(i).c_str()))
            return 1;
        if (i == first)
            tellStarted();
    }
    return 0;
}
