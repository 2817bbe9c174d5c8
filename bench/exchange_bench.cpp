// A whole PC-side exchange against the simulated adapter with real timers: how close the
// run keeps to its 20 ms ticks, and how little processor time it takes between them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "link/adapter_port.h"
#include "link/exchange_dialog.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "settings/current_settings.h"
#include "tests/sim_process.h"
#include "ui/program_handles.h"

namespace
{

LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

void wholePcSideExchange(benchmark::State& state)
{
    char profile[] = "/tmp/revuvodi-bench-XXXXXX";
    int fd = mkstemp(profile);
    close(fd);
    PlatformSetProfilePath(profile);
    SimProcess adapter;
    if (!adapter.start({"--dial", "connect", "--dial-delay", "1000"})) {
        state.SkipWithError("adapter-sim did not start");
        return;
    }
    WriteProfileString("SerialDevices", "COM1", adapter.slave.c_str());

    double wall = 0, cpu = 0, ticks = 0;
    bool allConnected = true;
    for (auto _ : state) {
        copyField(CurrentSettings.portName, "COM1");
        copyField(CurrentSettings.baudText, "9600");
        copyField(CurrentSettings.localMsn, "12");
        copyField(CurrentSettings.dialNumber, "012 345");
        ExchangeOutcome outcome = runExchange({nullptr, pcSideExchangeProc, 30000});
        cpu += outcome.cpuSeconds;
        wall += outcome.seconds;
        ticks += outcome.ticks;
        allConnected = allConnected && outcome.ended;
    }
    if (!allConnected)
        state.SkipWithError("an exchange did not end");
    state.counters["ticks"] = ticks / static_cast<double>(state.iterations());
    state.counters["wall_per_tick_ratio"] = wall / (ticks * 0.020);
    state.counters["cpu_percent_of_wall"] = 100.0 * cpu / wall;
    std::printf("exchange: %.0f ticks, wall %.3f s, ticks x 20 ms %.3f s, ratio %.4f, "
                "cpu %.4f s = %.2f %% of wall\n",
                ticks / static_cast<double>(state.iterations()),
                wall / static_cast<double>(state.iterations()),
                ticks * 0.020 / static_cast<double>(state.iterations()), wall / (ticks * 0.020),
                cpu / static_cast<double>(state.iterations()), 100.0 * cpu / wall);
    adapter.stop();
    PlatformSetProfilePath(nullptr);
    std::remove(profile);
}

BENCHMARK(wholePcSideExchange)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("REVUVODI_BUILD_DIR", REVUVODI_BUILD_DIR_VALUE, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PlatformInit(&argc, argv);
    instanceHandle = PlatformInstance();
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = ownerProc;
    windowClass.hInstance = instanceHandle;
    windowClass.lpszClassName = "BenchOwner";
    RegisterClass(&windowClass);
    mainWindow = CreateWindow("BenchOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                              nullptr, instanceHandle, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
