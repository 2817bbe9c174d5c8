// SPDX-License-Identifier: MIT
// Parameter sets at scale: listing the names and storing a set, with 10 to 100,000 sets in
// the profile. Both must grow linearly with the number of sets, the listing also when the
// records stand in another order than their index entries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/windows.h"
#include "set_profile.h"
#include "settings/current_settings.h"
#include "settings/parameter_sets.h"

namespace
{

void listSetNamesOf(benchmark::State& state, RecordOrder order)
{
    const int count = static_cast<int>(state.range(0));
    std::string path = makeProfile(count, order);
    long listed = 0;
    for (auto _ : state)
        listSetNames([](const char*, void* total) { ++*static_cast<long*>(total); }, &listed);
    if (listed != count * static_cast<long>(state.iterations()))
        state.SkipWithError("not every set was listed");
    state.SetComplexityN(count);
    dropProfile(path);
}

void listAllSetNames(benchmark::State& state)
{
    listSetNamesOf(state, RecordOrder::AsIndexed);
}

void listSetNamesRecordsReversed(benchmark::State& state)
{
    listSetNamesOf(state, RecordOrder::Reversed);
}

void storeOneSet(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::string path = makeProfile(count);
    int round = 0;
    for (auto _ : state) {
        // Alternately a new name (appended to the index) and an existing one (rewritten).
        char name[32];
        std::snprintf(name, sizeof name, round % 2 ? "Set%d" : "New%d",
                      round % 2 ? count / 2 : round);
        storeParameterSet(name, "X3 2 N012 M345 T10");
        ++round;
    }
    state.SetComplexityN(count);
    dropProfile(path);
}

BENCHMARK(listAllSetNames)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(listSetNamesRecordsReversed)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(storeOneSet)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
