// SPDX-License-Identifier: MIT
// A whole PC-side exchange against the simulated adapter with real timers, measured where it
// matters: at the adapter's end of the pseudo-terminal. Also the parameter dialog opened over
// a profile with 10,000 sets.
//
// Figures of one exchange (one repetition each, ten unless --benchmark_repetitions says
// otherwise; Google Benchmark prints their median):
//   wire_ratio            time between the first and the last byte as the adapter received
//                         them, over the ideal of one tick per 20 ms for the ticks between
//                         the two sending ticks
//   grid_error_ms         the largest distance of a sending tick's bytes, as received, from
//                         where that tick lies on the ideal 20 ms grid
//   cpu_percent           processor time of this process (all threads) as % of the wall
//                         time, from the first tick to the end of the exchange
//   wakeups_per_tick      voluntary context switches of the GUI thread per tick: each one is
//                         a sleep of the event loop and the wake-up that ends it
//   process_wakeups_per_tick  the same for all threads (Qt's X11 event reader included)
//   xserver_cpu_percent   with --xvfb: the display server's processor time, % of wall
//   cpu_us_per_tick       processor time per tick, and of it tick_handler_us inside the
//                         dialog procedure's WM_TIMER (the engine, its controls, the gauge)
//
// Runs on the offscreen platform by default. --xvfb starts an Xvfb of its own and runs on the
// real X11 platform against it, so that every round trip to the display server is paid:
//   bench/exchange_bench --xvfb
// Other options are Google Benchmark's (--benchmark_repetitions=N, --benchmark_filter=...).
//
// bareTwentyMsTimer is the floor the exchange is measured against: the same dialog with a
// procedure that does nothing on its ticks but kill and set its timer again, as many ticks
// as one exchange has. What it costs is the event loop and the timer alone.
// bareTimerWithPortTraffic adds what every exchange must do on its ticks whatever it shows:
// one byte to the adapter or one look for its answer. pollLoopWithPortTraffic does the same
// ticks and bytes with no event loop at all (a 20 ms sleep in poll() per tick): what the
// machine itself charges for a wake-up and the port.
//
// Under callgrind, only the ticks count (from the first tick to the end of each exchange or
// timer run), so that instruction counts per tick can be read off without the start-up:
//   valgrind --tool=callgrind --collect-atstart=no bench/exchange_bench --benchmark_filter=whole
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "link/at_exchange.h"
#include "link/exchange_dialog.h"
#include "link/progress_gauge.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program/exchange_observers.h"
#include "set_profile.h"
#include "settings/current_settings.h"
#include "tests/sim_process.h"
#include "ui/dialog_runners.h"
#include "ui/parameter_dialog.h"
#include "ui/program_handles.h"

namespace
{

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long voluntarySwitches(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_nvcsw;
}

pid_t xserver = -1;

// utime + stime of a process in seconds, from /proc.
double processCpuOf(pid_t pid)
{
    if (pid <= 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = all.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(all.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) // state ... cmajflt: fields 3 to 13
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// ---- One exchange, watched tick by tick -----------------------------------------------------

struct Watch {
    HWND dialog = nullptr;
    int ticks = 0;
    int firstSendTick = -1;
    int lastSendTick = -1;
    std::vector<int> sendTicks;
    bool ended = false;
    Clock::time_point start;
    double cpuAtStart = 0;
    long threadSwitchesAtStart = 0;
    long processSwitchesAtStart = 0;
    double xserverAtStart = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    long threadSwitches = 0;
    long processSwitches = 0;
    double xserverSeconds = 0;
    double handlerSeconds = 0; // processor time of the GUI thread inside the ticks
} watch;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Whether the tick about to run sends bytes, from the engine's state: the reset sends one byte
// per tick, a command one byte (and its line feed with the last one).
constexpr short resetBytes = sizeof ResetSequence - 1; // without its NUL

bool tickSends(const AtExchange& exchange)
{
    return (exchange.phase == ResetPhase && exchange.step < resetBytes) ||
           exchange.phase == SendPhase;
}

void startWatch()
{
    watch.start = Clock::now();
    watch.cpuAtStart = processCpuSeconds();
    watch.threadSwitchesAtStart = voluntarySwitches(RUSAGE_THREAD);
    watch.processSwitchesAtStart = voluntarySwitches(RUSAGE_SELF);
    watch.xserverAtStart = processCpuOf(xserver);
    CALLGRIND_TOGGLE_COLLECT;
}

void endWatch(HWND dialog)
{
    CALLGRIND_TOGGLE_COLLECT;
    watch.ended = true;
    watch.seconds = secondsSince(watch.start);
    watch.cpuSeconds = processCpuSeconds() - watch.cpuAtStart;
    watch.threadSwitches = voluntarySwitches(RUSAGE_THREAD) - watch.threadSwitchesAtStart;
    watch.processSwitches = voluntarySwitches(RUSAGE_SELF) - watch.processSwitchesAtStart;
    watch.xserverSeconds = processCpuOf(xserver) - watch.xserverAtStart;
    if (dialog != nullptr)
        PostMessage(dialog, WM_COMMAND, ExchangeButton, 0);
}

// A case that times itself: one iteration is one run, its time set by the case, and only the
// median and the spread of the repetitions printed.
void timedByTheCase(benchmark::internal::Benchmark* run)
{
    run->Iterations(1)->DisplayAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// The figures of one watched run that the exchange and the bare timer share.
void countWatch(benchmark::State& state)
{
    double ticks = watch.ticks;
    state.counters["cpu_percent"] = 100.0 * watch.cpuSeconds / watch.seconds;
    state.counters["wakeups_per_tick"] = static_cast<double>(watch.threadSwitches) / ticks;
    state.counters["process_wakeups_per_tick"] = static_cast<double>(watch.processSwitches) / ticks;
    state.counters["ticks"] = ticks;
    state.counters["tick_handler_us"] = 1e6 * watch.handlerSeconds / ticks;
    state.counters["cpu_us_per_tick"] = 1e6 * watch.cpuSeconds / ticks;
    if (xserver > 0)
        state.counters["xserver_cpu_percent"] = 100.0 * watch.xserverSeconds / watch.seconds;
}

BOOL CALLBACK watchedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        watch.dialog = dialog;
    if (message == WM_TIMER && !watch.ended) {
        if (watch.ticks == 0)
            startWatch();
        ++watch.ticks;
        if (tickSends(pcExchange))
            watch.sendTicks.push_back(watch.ticks);
    }
    // Only the ticks are timed: reading the clock costs a system call of its own.
    const bool timed = message == WM_TIMER && !watch.ended;
    double before = timed ? threadCpuSeconds() : 0;
    BOOL result = pcSideExchangeProc(dialog, message, wParam, lParam);
    if (timed) {
        watch.handlerSeconds += threadCpuSeconds() - before;
        char button[8];
        GetDlgItemText(dialog, ExchangeButton, button, sizeof button);
        if (std::strcmp(button, "OK") == 0)
            endWatch(dialog);
    }
    return result;
}

// A stuck exchange is ended by a thread timer after this long.
void CALLBACK giveUp(HWND, UINT, UINT id, DWORD)
{
    KillTimer(nullptr, id);
    if (watch.dialog != nullptr && IsWindow(watch.dialog))
        PostMessage(watch.dialog, WM_COMMAND, ExchangeButton, 0);
}

struct ReceivedByte {
    double ms;
    int byte;
};

// The adapter's record from line `from` on: "<ms since its start> <hex>" per byte.
std::vector<ReceivedByte> recordFrom(const std::string& path, std::size_t from)
{
    std::ifstream in(path);
    std::vector<ReceivedByte> bytes;
    std::string line;
    for (std::size_t n = 0; std::getline(in, line); ++n) {
        if (n < from)
            continue;
        ReceivedByte received{};
        if (std::sscanf(line.c_str(), "%lf %x", &received.ms, &received.byte) == 2)
            bytes.push_back(received);
    }
    return bytes;
}

// Bytes that arrive within a few milliseconds of each other were sent by one tick.
std::vector<double> burstTimes(const std::vector<ReceivedByte>& bytes)
{
    std::vector<double> bursts;
    for (const ReceivedByte& received : bytes) {
        if (bursts.empty() || received.ms - bursts.back() > 5.0)
            bursts.push_back(received.ms);
    }
    return bursts;
}

// The simulated adapter as COM1 of a scratch profile, for as long as a case runs.
struct AdapterOnCom1 {
    char profile[32] = "/tmp/revuvodi-bench-XXXXXX";
    SimProcess adapter;
    bool started = false;

    explicit AdapterOnCom1(benchmark::State& state)
    {
        int fd = mkstemp(profile);
        close(fd);
        PlatformSetProfilePath(profile);
        started = adapter.start({"--dial", "connect", "--dial-delay", "1000"});
        if (!started) {
            state.SkipWithError("adapter-sim did not start");
            return;
        }
        WriteProfileString("SerialDevices", "COM1", adapter.slave.c_str());
    }
    ~AdapterOnCom1()
    {
        adapter.stop();
        dropProfile(profile);
    }
};

void wholePcSideExchange(benchmark::State& state)
{
    AdapterOnCom1 com1(state);
    if (!com1.started)
        return;
    SimProcess& adapter = com1.adapter;
    std::size_t recordLines = 0;

    for (auto _ : state) {
        copyField(CurrentSettings.portName, "COM1");
        copyField(CurrentSettings.baudText, "9600");
        copyField(CurrentSettings.localMsn, "12");
        copyField(CurrentSettings.dialNumber, "012 345");
        watch = Watch{};
        UINT limit = SetTimer(nullptr, 0, 30000, giveUp);
        DLGPROC procedure = MakeProcInstance(watchedProc, instanceHandle);
        DialogBox(instanceHandle, "Send", mainWindow, procedure);
        FreeProcInstance(procedure);
        KillTimer(nullptr, limit);
        state.SetIterationTime(watch.seconds);
        if (!watch.ended) {
            state.SkipWithError("the exchange did not end");
            break;
        }
        usleep(50000); // the adapter writes down the last bytes
        std::vector<ReceivedByte> bytes = recordFrom(adapter.recordPath, recordLines);
        recordLines += bytes.size();
        std::vector<double> bursts = burstTimes(bytes);
        if (bursts.size() != watch.sendTicks.size() || bursts.size() < 2) {
            state.SkipWithError("the adapter's bytes do not match the sending ticks");
            break;
        }
        int firstTick = watch.sendTicks.front();
        double worst = 0;
        for (std::size_t i = 0; i < bursts.size(); ++i) {
            double onGrid = (watch.sendTicks[i] - firstTick) * 20.0;
            worst = std::max(worst, std::fabs(bursts[i] - bursts.front() - onGrid));
        }
        double ideal = (watch.sendTicks.back() - firstTick) * 20.0;
        state.counters["wire_ratio"] = (bytes.back().ms - bytes.front().ms) / ideal;
        state.counters["grid_error_ms"] = worst;
        countWatch(state);
    }
}

BENCHMARK(wholePcSideExchange)->Apply(timedByTheCase);

// ---- The floor: a 20 ms timer that does nothing ---------------------------------------------

// As many ticks as one PC-side exchange against the simulated adapter has.
constexpr int bareTicks = 135;

// What any exchange pays on its ticks beyond the timer, whatever it shows: one byte written
// to the adapter or one look for its answer. The ticks go in rounds of six: "A", "T" and a
// line feed sent, then three ticks that read what came back (the adapter answers "OK"), byte
// by byte as the engine reads.
struct PortTraffic {
    short id = -1; // < 0: the ticks move no bytes
    int tick = 0;
} traffic;

void portTick()
{
    if (traffic.id < 0)
        return;
    static const char command[] = "AT\n";
    int place = traffic.tick++ % 6;
    if (place < 3) {
        WriteComm(traffic.id, &command[place], 1);
        return;
    }
    char byte = 0;
    while (ReadComm(traffic.id, &byte, 1) == 1 && byte != '\n') {
    }
    GetCommError(traffic.id, nullptr);
}

BOOL CALLBACK bareTimerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        watch.dialog = dialog;
        SetTimer(dialog, ExchangeTimer, TickMilliseconds, nullptr);
        return TRUE;
    case WM_TIMER:
        if (watch.ended)
            return FALSE;
        KillTimer(dialog, ExchangeTimer);
        if (watch.ticks++ == 0)
            startWatch();
        portTick();
        if (watch.ticks > bareTicks)
            endWatch(dialog);
        else
            SetTimer(dialog, ExchangeTimer, TickMilliseconds, nullptr);
        return FALSE;
    case WM_COMMAND:
        if (wParam == ExchangeButton || wParam == IDCANCEL) {
            KillTimer(dialog, ExchangeTimer);
            EndDialog(dialog, static_cast<int>(wParam));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

void runBareTimer(benchmark::State& state)
{
    for (auto _ : state) {
        watch = Watch{};
        DLGPROC procedure = MakeProcInstance(bareTimerProc, instanceHandle);
        DialogBox(instanceHandle, "Send", mainWindow, procedure);
        FreeProcInstance(procedure);
        state.SetIterationTime(watch.seconds);
        --watch.ticks; // the last tick only ends the run
        countWatch(state);
    }
}

void bareTwentyMsTimer(benchmark::State& state)
{
    traffic = PortTraffic{};
    runBareTimer(state);
}

BENCHMARK(bareTwentyMsTimer)->Apply(timedByTheCase);

// Opens COM1 for the traffic of the ticks; false (the case skipped) when it does not open.
bool openTrafficPort(benchmark::State& state)
{
    traffic = PortTraffic{};
    traffic.id = static_cast<short>(OpenComm("COM1", 2048, 1024));
    if (traffic.id >= 0)
        return true;
    state.SkipWithError("COM1 did not open");
    return false;
}

void closeTrafficPort()
{
    if (traffic.id >= 0)
        CloseComm(traffic.id);
    traffic = PortTraffic{};
}

// The floor of an exchange: the bare timer with the port's bytes.
void bareTimerWithPortTraffic(benchmark::State& state)
{
    AdapterOnCom1 com1(state);
    if (!com1.started || !openTrafficPort(state))
        return;
    runBareTimer(state);
    closeTrafficPort();
}

BENCHMARK(bareTimerWithPortTraffic)->Apply(timedByTheCase);

// The machine's own share of that floor: the same ticks and bytes without any event loop, each
// tick a 20 ms sleep in poll() (one wake-up, as the event loop has) and the port's traffic.
void pollLoopWithPortTraffic(benchmark::State& state)
{
    AdapterOnCom1 com1(state);
    if (!com1.started || !openTrafficPort(state))
        return;
    for (auto _ : state) {
        watch = Watch{};
        ::poll(nullptr, 0, TickMilliseconds);
        startWatch();
        for (watch.ticks = 0; watch.ticks < bareTicks; ++watch.ticks) {
            portTick();
            ::poll(nullptr, 0, TickMilliseconds);
        }
        endWatch(nullptr);
        state.SetIterationTime(watch.seconds);
        countWatch(state);
    }
    closeTrafficPort();
}

BENCHMARK(pollLoopWithPortTraffic)->Apply(timedByTheCase);

// ---- One redraw of the gauge, as every tick asks for it --------------------------------------

AtExchange gaugeOnly;

BOOL CALLBACK gaugeOnlyProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_DRAWITEM)
        drawGaugeRequest(dialog, gaugeOnly, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

benchmark::State* gaugeState = nullptr;

// The redraws run inside the dialog's hook, while it is shown; the count goes round the
// configuring values 0 to 109, so that one redraw in five changes a cell.
void redrawGaugeWhileShown(HWND dialog)
{
    PlatformProcessEvents(100);
    for (auto _ : *gaugeState) {
        if (gaugeOnly.gaugeCount >= 109)
            gaugeOnly.gaugeCount = 0;
        redrawGauge(dialog);
        PlatformProcessEvents(0); // what Qt then paints and sends to the screen
    }
    EndDialog(dialog, IDCANCEL);
}

void gaugeRedraw(benchmark::State& state)
{
    gaugeOnly = AtExchange{};
    gaugeOnly.idleLimit = ConfigureIdleLimit;
    gaugeState = &state;
    PlatformSetDialogHook(redrawGaugeWhileShown);
    DLGPROC procedure = MakeProcInstance(gaugeOnlyProc, instanceHandle);
    DialogBox(instanceHandle, "Send", mainWindow, procedure);
    FreeProcInstance(procedure);
    PlatformSetDialogHook(nullptr);
}

BENCHMARK(gaugeRedraw)->Repetitions(1)->Unit(benchmark::kMicrosecond);

// ---- The parameter dialog over many sets ----------------------------------------------------

Clock::time_point dialogCalled;
double dialogShownSeconds = 0;

void endWhenShown(HWND dialog)
{
    dialogShownSeconds = secondsSince(dialogCalled);
    EndDialog(dialog, IDCANCEL);
}

void parameterDialogShown(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string profile = makeProfile(count);
    PlatformSetDialogHook(endWhenShown);
    for (auto _ : state) {
        dialogShownSeconds = 0;
        dialogCalled = Clock::now();
        DLGPROC procedure = MakeProcInstance(parameterDialogProc, instanceHandle);
        DialogBox(instanceHandle, "Parameter", mainWindow, procedure);
        FreeProcInstance(procedure);
        state.SetIterationTime(dialogShownSeconds);
        PlatformProcessEvents(20); // the closed dialog goes before the next one comes
    }
    PlatformSetDialogHook(nullptr);
    dropProfile(profile);
}

BENCHMARK(parameterDialogShown)->Arg(10000)->Apply(timedByTheCase);

// ---- Set-up ---------------------------------------------------------------------------------

LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// Starts Xvfb on a free display and points the X11 platform at it; false when it does not
// come up.
bool startXvfb()
{
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    xserver = fork();
    if (xserver == 0) {
        close(ready[0]);
        std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
               "1280x1024x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string display;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        display += c;
    close(ready[0]);
    if (xserver < 0 || display.empty())
        return false;
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

void stopXvfb()
{
    if (xserver > 0) {
        kill(xserver, SIGTERM);
        waitpid(xserver, nullptr, 0);
        xserver = -1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("REVUVODI_BUILD_DIR", REVUVODI_BUILD_DIR_VALUE, 0);
    std::vector<char*> rest;
    bool xvfb = false;
    bool repetitionsGiven = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--xvfb") == 0) {
            xvfb = true;
            continue;
        }
        repetitionsGiven =
            repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        rest.push_back(argv[i]);
    }
    // Ten exchanges (or dialogs) unless told otherwise; their median is the figure to quote.
    char tenRepetitions[] = "--benchmark_repetitions=10";
    if (!repetitionsGiven)
        rest.push_back(tenRepetitions);
    rest.push_back(nullptr);
    int restCount = static_cast<int>(rest.size()) - 1;
    if (xvfb && !startXvfb()) {
        std::fprintf(stderr, "exchange_bench: Xvfb did not start\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::printf("platform: %s%s\n", std::getenv("QT_QPA_PLATFORM"),
                xvfb ? " (an Xvfb of its own)" : "");
    PlatformInit(&restCount, rest.data());
    instanceHandle = PlatformInstance();
    connectExchangeHost();
    connectExchangeObservers(); // the exchange log is part of what an exchange costs
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = ownerProc;
    windowClass.hInstance = instanceHandle;
    windowClass.lpszClassName = "BenchOwner";
    RegisterClass(&windowClass);
    mainWindow = CreateWindow("BenchOwner", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                              nullptr, nullptr, instanceHandle, nullptr);
    PlatformProcessEvents(200); // the owner is mapped and painted before the first run
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyWindow(mainWindow);
    PlatformShutDown();
    stopXvfb();
    return 0;
}
