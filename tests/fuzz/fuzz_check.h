// SPDX-License-Identifier: MIT
// CHECK(condition) for the fuzz targets: a failed check names the file and line and aborts,
// which libFuzzer reports as a crash with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzzCheckFailed(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzCheckFailed(__FILE__, __LINE__, #condition);                                       \
    } while (0)
