// SPDX-License-Identifier: MIT
// A whole PC-side exchange against the simulated adapter with real timers, measured where it
// matters: at the adapter's end of the pseudo-terminal. Also the parameter dialog opened over
// a profile with 10 to 100,000 sets, and how its time grows with them.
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
//   xserver_cpu_percent   with --xvfb: the display server's processor time, % of wall, and
//   xserver_us_per_tick   per tick
//   cpu_us_per_tick       processor time per tick, and of it tick_handler_us inside the
//                         dialog procedure's WM_TIMER (the engine, its controls, the gauge)
//   gauge_draws           the gauge's draw requests in one exchange, and per change of its
//   gauge_draws_per_cell_change  cells (the tile or the number coloured), its first included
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
// freshProcesses measures what the program costs a user: in each round, in an order that turns
// from round to round, the real program started afresh under an Xvfb of the case's own, its
// third button clicked (xdotool) for one PC-side exchange; "revuvodi --send pc" without a
// window; floor (b), bench/qt_timer_floor: a minimal Qt 6 Widgets program that re-arms a
// 20 ms precise timer on a shown window and writes one byte to the adapter and reads its reply
// on each tick; and floor (c), the same program with the dialog's fields as plain Qt widgets
// in its font, each set on the tick the dialog set it to what the dialog showed then (taken
// from an exchange of the bench's own): what Qt alone costs to show what the exchange shows;
// and floor (d), the same program as floor (b) without a window on the offscreen platform,
// writing what "--send pc" must write besides the port: the lines of the exchange log that the
// latest "--send pc" wrote (a run before the first round's), each on its tick, and at the end a
// history row in a new SQLite file and the log's end line; what --send ÷ floor (d) leaves above
// 1 is ours.
// Each is measured from outside by the kernel's accounting of all its threads
// (/proc/PID/task/*/schedstat and voluntary_ctxt_switches) from the first byte the adapter
// receives to the exchange log's end line (or the floor's last tick, or its end line), and so
// is the X server over the same span. A "tick" there is 20 ms of wall time. Printed per round:
// µs of processor per tick, % of wall and wake-ups per tick of each, the X server's µs per
// tick, the ratios dialog_over_floor_b, send_over_floor_b, send_over_floor_d,
// floor_d_over_floor_b and dialog_over_floor_c, and what the program costs idle for 2 s after the
// end, its dialog still open; at the end, the median and range of each over all rounds.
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "link/at_exchange.h"
#include "link/exchange_dialog.h"
#include "link/progress_gauge.h"
#include "outside_watch.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/windows.h"
#include "program/exchange_observers.h"
#include "set_profile.h"
#include "settings/current_settings.h"
#include "settings/parameter_sets.h"
#include "tests/sim_process.h"
#include "ui/dialog_runners.h"
#include "ui/main_window.h"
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

// The display server's processor time in seconds, exact (schedstat, not 10 ms clock ticks).
double processCpuOf(pid_t pid)
{
    return pid > 0 ? static_cast<double>(usageOf(pid).cpuNs) / 1e9 : 0;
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
    int gaugeDraws = 0;        // WM_DRAWITEM of the gauge, from the dialog's start to the end
    int cellChanges = 0;       // times the gauge's cells changed, its first picture included
    GaugeLook shown{};
    std::string fields[3]; // what the command, reply and status fields show
    std::string shows;     // every change of what the dialog shows, by tick (floor (c))
} watch;

// A change of what the dialog shows, as a line of floor (c)'s script: the tick (0: before the
// first), the field and its text in UTF-8 with "\n" for a line break.
void noteShown(const char* field, const std::string& text)
{
    std::string escaped;
    for (char c : AnsiToUtf8(text)) {
        if (c == '\r')
            continue;
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    watch.shows += std::to_string(watch.ticks) + "\t" + field + "\t" + escaped + "\n";
}

void noteFields(HWND dialog)
{
    static const struct {
        int id;
        const char* name;
    } fields[] = {{CommandField, "command"}, {ReplyField, "reply"}, {StatusField, "status"}};
    for (int i = 0; i < 3; ++i) {
        char text[512];
        GetDlgItemText(dialog, fields[i].id, text, sizeof text);
        if (watch.fields[i] != text) {
            watch.fields[i] = text;
            noteShown(fields[i].name, text);
        }
    }
}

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
    if (xserver > 0) {
        state.counters["xserver_cpu_percent"] = 100.0 * watch.xserverSeconds / watch.seconds;
        state.counters["xserver_us_per_tick"] = 1e6 * watch.xserverSeconds / ticks;
    }
}

// What the gauge shows after a tick: the value of the tick's redraw, which advanced the count.
GaugeLook lookAfterTick(const AtExchange& exchange)
{
    AtExchange before = exchange;
    --before.gaugeCount;
    return gaugeLookFor(gaugeValueFor(before));
}

void noteLook(const GaugeLook& look)
{
    if (look.tile != watch.shown.tile || look.coloured != watch.shown.coloured) {
        ++watch.cellChanges;
        noteShown("gauge", std::to_string(look.coloured));
    }
    watch.shown = look;
}

BOOL CALLBACK watchedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        watch.dialog = dialog;
        noteLook(gaugeLookFor(0)); // the first picture, when the dialog shows
    }
    if (message == WM_DRAWITEM && !watch.ended)
        ++watch.gaugeDraws;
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
    if (message == WM_INITDIALOG)
        noteFields(dialog);
    if (timed)
        noteFields(dialog);
    if (timed) {
        watch.handlerSeconds += threadCpuSeconds() - before;
        noteLook(lookAfterTick(pcExchange));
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

// What the dialog showed in the last exchange that ran to its end, and its ticks, for floor (c).
std::string lastShows;
int lastTicks = 0;

// One PC-side exchange in the SEND dialog, watched; the adapter is COM1.
void runWatchedExchange()
{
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
    if (watch.ended) {
        lastShows = watch.shows;
        lastTicks = watch.ticks;
    }
}

void wholePcSideExchange(benchmark::State& state)
{
    AdapterOnCom1 com1(state);
    if (!com1.started)
        return;
    SimProcess& adapter = com1.adapter;
    std::size_t recordLines = 0;

    for (auto _ : state) {
        runWatchedExchange();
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
        state.counters["gauge_draws"] = watch.gaugeDraws;
        state.counters["gauge_draws_per_cell_change"] =
            static_cast<double>(watch.gaugeDraws) / watch.cellChanges;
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
// configuring values 0 to 109, so that one redraw in five changes a cell and draws (the other
// four only advance the count).
void redrawGaugeWhileShown(HWND dialog)
{
    PlatformProcessEvents(100);
    for (auto _ : *gaugeState) {
        if (gaugeOnly.gaugeCount >= 109)
            gaugeOnly.gaugeCount = 0;
        redrawGauge(dialog, gaugeOnly);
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

// Every time the dialog took to show, by the number of sets, for the ratio printed at the end.
std::map<int, std::vector<double>> dialogTimes;

void parameterDialogShown(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string profile = makeProfile(count);
    // The program has read its profile at start-up, once the file's time no longer stands
    // so close to the read that the next one would have to compare the bytes again.
    usleep(30000);
    readCurrentSetName();
    PlatformSetDialogHook(endWhenShown);
    for (auto _ : state) {
        dialogShownSeconds = 0;
        dialogCalled = Clock::now();
        DLGPROC procedure = MakeProcInstance(parameterDialogProc, instanceHandle);
        DialogBox(instanceHandle, "Parameter", mainWindow, procedure);
        FreeProcInstance(procedure);
        state.SetIterationTime(dialogShownSeconds);
        dialogTimes[count].push_back(dialogShownSeconds);
        PlatformProcessEvents(20); // the closed dialog goes before the next one comes
    }
    PlatformSetDialogHook(nullptr);
    dropProfile(profile);
}

BENCHMARK(parameterDialogShown)->Arg(10)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(timedByTheCase);

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Linear time means ten times the sets, ten times the time.
void printDialogGrowth()
{
    if (dialogTimes.count(10000) == 0 || dialogTimes.count(100000) == 0)
        return;
    double small = median(dialogTimes[10000]);
    double large = median(dialogTimes[100000]);
    std::printf("parameter dialog shown: 10,000 sets %.1f ms, 100,000 sets %.1f ms, "
                "t(100k)/t(10k) = %.2f (medians of %zu)\n",
                1e3 * small, 1e3 * large, large / small, dialogTimes[100000].size());
}

// ---- Fresh processes, watched from outside ---------------------------------------------------

// What a user's exchange costs: the real program started afresh, against floor (b), a minimal
// Qt 6 Widgets program that re-arms a 20 ms precise timer on a shown window and moves one byte
// to and from the adapter on each tick (bench/qt_timer_floor). All three run under one Xvfb of
// their own (--send needs none) against a simulated adapter each, and are measured from
// outside by the kernel's accounting of all their threads (schedstat), from the first byte the
// adapter receives to the end: the exchange log's end line, or the floor's "done".

const std::string buildDir = REVUVODI_BUILD_DIR_VALUE;

struct Watched {
    bool ok = false;
    double seconds = 0;
    Usage process;
    Usage display;
    Usage idle;      // the program's, over idleSeconds after the end, its dialog still open
    std::string log; // --send: the exchange log it wrote, for floor (d)
};

constexpr double idleSeconds = 2.0;

double perTick(long long nanoseconds, double seconds)
{
    return nanoseconds / 1e3 / (seconds / (TickMilliseconds / 1e3));
}

double wakeupsPerTick(const Watched& run)
{
    return static_cast<double>(run.process.wakeups) / (run.seconds / (TickMilliseconds / 1e3));
}

Usage minus(const Usage& after, const Usage& before)
{
    return {after.cpuNs - before.cpuNs, after.wakeups - before.wakeups};
}

// A scratch folder with the profile of a PC-side exchange on COM1, which leads to the adapter,
// and the exchange log that the program writes under it.
struct Scratch {
    std::string folder;
    std::string profile;
    std::string log;

    explicit Scratch(const std::string& device)
    {
        char name[] = "/tmp/revuvodi-fresh-XXXXXX";
        if (mkdtemp(name) == nullptr)
            return;
        folder = name;
        profile = folder + "/win.ini";
        log = folder + "/state/revuvodi/exchange.log";
        std::ofstream out(profile, std::ios::binary);
        out << "[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nLOCAL_MSN=12\r\nCURRPAR=Beispiel\r\n"
               "PARA000=Beispiel\r\nBeispiel=X1 2 N012 M345 T00\r\nISDN_NR=012 345\r\n\r\n"
               "[SerialDevices]\r\nCOM1="
            << device << "\r\n";
    }
    ~Scratch()
    {
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    std::vector<std::pair<std::string, std::string>> environment(const std::string& display) const
    {
        return {{"DISPLAY", display},
                {"QT_QPA_PLATFORM", display.empty() ? "offscreen" : "xcb"},
                {"XDG_STATE_HOME", folder + "/state"},
                {"XDG_CONFIG_HOME", folder + "/config"},
                {"XDG_DATA_HOME", folder + "/data"}};
    }
};

bool received(const SimProcess& adapter)
{
    struct stat record {
    };
    return stat(adapter.recordPath.c_str(), &record) == 0 && record.st_size > 0;
}

bool ended(const Scratch& scratch)
{
    return fileText(scratch.log).find(" == ") != std::string::npos;
}

// Watches pid from the adapter's first byte until finished() holds.
Watched watchFromFirstByte(pid_t pid, pid_t display, const SimProcess& adapter,
                           const std::function<bool()>& finished)
{
    Watched run;
    if (!waitUntil([&] { return received(adapter); }, 15000))
        return run;
    Clock::time_point start = Clock::now();
    Usage process = usageOf(pid);
    Usage screen = usageOf(display);
    if (!waitUntil(finished, 30000))
        return run;
    run.seconds = secondsSince(start);
    run.process = minus(usageOf(pid), process);
    run.display = minus(usageOf(display), screen);
    run.ok = true;
    return run;
}

// Watches a floor from the adapter's first byte until it says "done", then ends it.
Watched watchFloorToItsEnd(Started& floor, pid_t display, const SimProcess& adapter)
{
    std::string said;
    Watched run = watchFromFirstByte(floor.pid, display, adapter, [&] {
        char chunk[16];
        ssize_t n = read(floor.out, chunk, sizeof chunk);
        if (n > 0)
            said.append(chunk, static_cast<std::size_t>(n));
        return said.find("done") != std::string::npos;
    });
    close(floor.out);
    endProcess(floor.pid);
    return run;
}

std::string commandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
            output += chunk;
        pclose(pipe);
    }
    return output;
}

// The program with its main window; the third button of its bar is clicked as a user would.
Watched freshDialog(const XServer& x)
{
    SimProcess adapter;
    if (!adapter.start({"--dial", "connect", "--dial-delay", "1000"}))
        return {};
    Scratch scratch(adapter.slave);
    Started program = startProcess({buildDir + "/revuvodi", "--profile", scratch.profile},
                                   scratch.environment(x.display), false);
    const std::string xdotool = "DISPLAY=" + x.display + " timeout 15 xdotool ";
    std::string window = commandOutput(xdotool + "search --sync --onlyvisible --name '^" +
                                       std::string(MainTitle) + "$' | head -1");
    Watched run;
    if (!window.empty()) {
        window.pop_back();
        // Button 3 of the large bar covers x 200..299 and y 0..99 of the client area, which
        // begins below the menu bar.
        commandOutput(xdotool + "mousemove --window " + window + " 250 70 click 1");
        run = watchFromFirstByte(program.pid, x.pid, adapter, [&] { return ended(scratch); });
        // The end drawn and sent, the program should sleep until the user comes.
        ::poll(nullptr, 0, 200);
        Usage before = usageOf(program.pid);
        ::poll(nullptr, 0, static_cast<int>(idleSeconds * 1000));
        run.idle = minus(usageOf(program.pid), before);
    }
    endProcess(program.pid);
    return run;
}

// The program without a window: "--send pc".
Watched freshSend()
{
    SimProcess adapter;
    if (!adapter.start({"--dial", "connect", "--dial-delay", "1000"}))
        return {};
    Scratch scratch(adapter.slave);
    Started program =
        startProcess({buildDir + "/revuvodi", "--send", "pc", "--profile", scratch.profile},
                     scratch.environment(""), false);
    Watched run = watchFromFirstByte(program.pid, -1, adapter, [&] { return ended(scratch); });
    endProcess(program.pid);
    run.log = fileText(scratch.log);
    return run;
}

// Floor (d): floor (b) without a window, plus the writes of the exchange whose log is given:
// its lines on their ticks and, at the end, a history row in a new file and the end line.
Watched freshFloorWrites(const std::string& log)
{
    SimProcess adapter;
    if (!adapter.start({}))
        return {};
    Scratch scratch(adapter.slave);
    const std::string given = scratch.folder + "/given.log";
    std::ofstream(given, std::ios::binary) << log;
    Started floor = startProcess(
        {buildDir + "/bench/qt_timer_floor", "--writes", given, scratch.folder, adapter.slave},
        scratch.environment(""), true);
    return watchFloorToItsEnd(floor, -1, adapter);
}

// Floor (b), for as many ticks as the exchange has; with a script, floor (c).
Watched freshFloor(const XServer& x, const std::string& script = "")
{
    SimProcess adapter;
    if (!adapter.start({}))
        return {};
    Scratch scratch(adapter.slave);
    std::vector<std::string> command = {buildDir + "/bench/qt_timer_floor", adapter.slave,
                                        std::to_string(script.empty() ? bareTicks : lastTicks)};
    if (!script.empty())
        command.push_back(script);
    Started floor = startProcess(command, scratch.environment(x.display), true);
    return watchFloorToItsEnd(floor, x.pid, adapter);
}

double lowest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double highest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The figures of every round, for the summary printed at the end.
std::map<std::string, std::vector<double>> freshRounds;

double median(std::vector<double> values);

void printFreshRounds()
{
    if (freshRounds.empty())
        return;
    std::printf("fresh processes, %zu alternated rounds (median [min-max]):\n",
                freshRounds.begin()->second.size());
    for (const auto& [figure, values] : freshRounds)
        std::printf("  %-40s %8.2f [%.2f-%.2f]\n", figure.c_str(), median(values), lowest(values),
                    highest(values));
}

// One repetition is one round of the five, in an order that turns from round to round, so
// that a machine that grows busier or quieter weighs on each alike.
void freshProcesses(benchmark::State& state)
{
    XServer x;
    if (!x.start()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // Floor (c) shows what the dialog showed in an exchange of this process's own.
    if (lastShows.empty()) {
        AdapterOnCom1 com1(state);
        if (com1.started)
            runWatchedExchange();
    }
    if (lastShows.empty()) {
        state.SkipWithError("no exchange to take floor (c)'s texts from");
        return;
    }
    const std::string script = "/tmp/revuvodi-floor-c-" + std::to_string(getpid());
    std::ofstream(script, std::ios::binary) << lastShows;
    // Floor (d) writes what the last "--send pc" wrote; the first from a run of its own.
    static std::string sendLog;
    if (sendLog.empty())
        sendLog = freshSend().log;
    static int round = 0;
    for (auto _ : state) {
        Watched dialog, send, floor, shown, writes;
        for (int i = 0; i < 5; ++i) {
            switch ((round + i) % 5) {
            case 0: floor = freshFloor(x); break;
            case 1: dialog = freshDialog(x); break;
            case 2: send = freshSend(); break;
            case 3: shown = freshFloor(x, script); break;
            case 4: writes = freshFloorWrites(sendLog); break;
            }
        }
        ++round;
        if (!send.log.empty())
            sendLog = send.log;
        if (!dialog.ok || !send.ok || !floor.ok || !shown.ok || !writes.ok) {
            state.SkipWithError(!floor.ok    ? "floor (b) did not run to its end"
                                : !shown.ok  ? "floor (c) did not run to its end"
                                : !writes.ok ? "floor (d) did not run to its end"
                                : !dialog.ok ? "the program's exchange did not run to its end"
                                             : "--send pc did not run to its end");
            break;
        }
        state.SetIterationTime(dialog.seconds);
        double floorUs = perTick(floor.process.cpuNs, floor.seconds);
        double dialogUs = perTick(dialog.process.cpuNs, dialog.seconds);
        double sendUs = perTick(send.process.cpuNs, send.seconds);
        state.counters["floor_b_us_per_tick"] = floorUs;
        state.counters["floor_b_wakeups_per_tick"] = wakeupsPerTick(floor);
        state.counters["floor_b_xserver_us_per_tick"] = perTick(floor.display.cpuNs, floor.seconds);
        state.counters["dialog_us_per_tick"] = dialogUs;
        state.counters["dialog_cpu_percent"] = 100.0 * dialog.process.cpuNs / 1e9 / dialog.seconds;
        state.counters["dialog_wakeups_per_tick"] = wakeupsPerTick(dialog);
        state.counters["dialog_xserver_us_per_tick"] =
            perTick(dialog.display.cpuNs, dialog.seconds);
        state.counters["idle_wakeups_per_s"] = dialog.idle.wakeups / idleSeconds;
        state.counters["idle_cpu_us_per_s"] = dialog.idle.cpuNs / 1e3 / idleSeconds;
        state.counters["send_us_per_tick"] = sendUs;
        state.counters["send_cpu_percent"] = 100.0 * send.process.cpuNs / 1e9 / send.seconds;
        state.counters["send_wakeups_per_tick"] = wakeupsPerTick(send);
        double shownUs = perTick(shown.process.cpuNs, shown.seconds);
        state.counters["floor_c_us_per_tick"] = shownUs;
        state.counters["floor_c_xserver_us_per_tick"] = perTick(shown.display.cpuNs, shown.seconds);
        state.counters["dialog_over_floor_b"] = dialogUs / floorUs;
        state.counters["send_over_floor_b"] = sendUs / floorUs;
        state.counters["dialog_over_floor_c"] = dialogUs / shownUs;
        double writesUs = perTick(writes.process.cpuNs, writes.seconds);
        state.counters["floor_d_us_per_tick"] = writesUs;
        state.counters["floor_d_wakeups_per_tick"] = wakeupsPerTick(writes);
        state.counters["send_over_floor_d"] = sendUs / writesUs;
        state.counters["floor_d_over_floor_b"] = writesUs / floorUs;
        freshRounds["--send pc ÷ floor (d)"].push_back(sendUs / writesUs);
        freshRounds["floor (d) ÷ floor (b)"].push_back(writesUs / floorUs);
        freshRounds["µs per tick: floor (d)"].push_back(writesUs);
        freshRounds["wake-ups per tick: --send pc"].push_back(wakeupsPerTick(send));
        freshRounds["wake-ups per tick: floor (d)"].push_back(wakeupsPerTick(writes));
        freshRounds["dialog ÷ floor (b)"].push_back(dialogUs / floorUs);
        freshRounds["--send pc ÷ floor (b)"].push_back(sendUs / floorUs);
        freshRounds["µs per tick: dialog"].push_back(dialogUs);
        freshRounds["µs per tick: --send pc"].push_back(sendUs);
        freshRounds["µs per tick: floor (b)"].push_back(floorUs);
        freshRounds["µs per tick: floor (c)"].push_back(shownUs);
        freshRounds["dialog ÷ floor (c)"].push_back(dialogUs / shownUs);
        freshRounds["idle after the end: wake-ups per second"].push_back(dialog.idle.wakeups /
                                                                         idleSeconds);
        freshRounds["µs per tick: X server during the dialog"].push_back(
            perTick(dialog.display.cpuNs, dialog.seconds));
    }
    std::remove(script.c_str());
}

BENCHMARK(freshProcesses)
    ->Apply(timedByTheCase)
    ->ComputeStatistics("min", lowest)
    ->ComputeStatistics("max", highest);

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
    // The bench's exchanges are recorded in a history of its own, never in the user's.
    setenv("REVUVODI_HISTORY", REVUVODI_BUILD_DIR_VALUE "/bench/history.sqlite", 1);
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
    connectExchangeObservers(); // the exchange log and the history are part of what it costs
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
    printDialogGrowth();
    printFreshRounds();
    DestroyWindow(mainWindow);
    PlatformShutDown();
    stopXvfb();
    return 0;
}
