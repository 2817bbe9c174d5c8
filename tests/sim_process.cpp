// SPDX-License-Identifier: MIT
// The simulated adapter as a child process for the end-to-end tests, and the exchange run
// against it with real timers.
#include "sim_process.h"

#include <QElapsedTimer>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "link/at_exchange.h"
#include "platform/testhooks.h"
#include "program_fixture.h"
#include "resources/resource_ids.h"
#include "test_files.h"
#include "ui/program_handles.h"

namespace
{

std::string buildDir()
{
    const char* dir = std::getenv("REVUVODI_BUILD_DIR");
    return dir ? dir : ".";
}

// The run's state, reached from the wrapped dialog procedure.
struct RunState {
    DLGPROC procedure = nullptr;
    HWND dialog = nullptr;
    QElapsedTimer clock;
    qint64 lastTick = -1;
    DialogRun outcome;
    double cpuAtStart = 0;
    bool pressed = false;
    QElapsedTimer pressClock;
} run;

double processSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void startClocks(HWND dialog)
{
    run.dialog = dialog;
    run.clock.start();
    run.cpuAtStart = processSeconds();
}

void saveScreenshot(HWND dialog, const char* name);
void press();

const ExchangeRunOptions* current = nullptr;

// Notes the end the moment the button reads "OK", then presses it.
void noteEnd()
{
    if (run.outcome.ended || itemText(run.dialog, ExchangeButton) != "OK")
        return;
    run.outcome.ended = true;
    run.outcome.seconds = static_cast<double>(run.clock.nsecsElapsed()) / 1e9;
    run.outcome.cpuSeconds = processSeconds() - run.cpuAtStart;
    run.outcome.status = itemText(run.dialog, StatusField);
    run.outcome.command = itemText(run.dialog, CommandField);
    run.outcome.reply = itemText(run.dialog, ReplyField);
    saveScreenshot(run.dialog, current->screenshotEnd);
    press();
}

BOOL CALLBACK countingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        startClocks(dialog);
    if (message == WM_TIMER) {
        ++run.outcome.ticks;
        qint64 now = run.clock.nsecsElapsed();
        if (run.lastTick >= 0 && (now - run.lastTick) / 1e9 > run.outcome.longestGap)
            run.outcome.longestGap = static_cast<double>(now - run.lastTick) / 1e9;
        run.lastTick = now;
    }
    BOOL result = run.procedure(dialog, message, wParam, lParam);
    if (message == WM_TIMER)
        noteEnd();
    return result;
}

void press()
{
    if (run.pressed)
        return;
    run.pressed = true;
    run.pressClock.start();
    PostMessage(run.dialog, WM_COMMAND, ExchangeButton, 0);
}

void saveScreenshot(HWND dialog, const char* name)
{
    if (name != nullptr)
        PlatformSaveScreenshot(dialog, screenshotPath(name).c_str());
}

} // namespace

bool SimProcess::start(const std::vector<std::string>& options)
{
    char name[] = "/tmp/revuvodi-sim-record-XXXXXX";
    int recordFd = mkstemp(name);
    if (recordFd < 0)
        return false;
    close(recordFd);
    recordPath = name;

    int out[2];
    if (pipe(out) != 0)
        return false;
    std::string program = buildDir() + "/revuvodi-adapter-sim";
    std::vector<std::string> args = {program, "--record", recordPath};
    args.insert(args.end(), options.begin(), options.end());
    pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    slave = line;
    return pid > 0 && !slave.empty();
}

bool runProgramUntilQuit(int limitMs)
{
    bool timedOut = false;
    QTimer::singleShot(limitMs, [&timedOut] {
        timedOut = true;
        if (IsWindow(mainWindow))
            PostMessage(mainWindow, WM_COMMAND, IDM_EXIT, 0);
    });
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return !timedOut;
}

bool AdaptersOnOneLine::start()
{
    char dir[] = "/tmp/revuvodi-isdn-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        return false;
    lineDir = dir;
    if (!eibSide.start({"--line", lineDir, "--area", "012", "--name", "eib"}) ||
        !pcSide.start({"--line", lineDir, "--area", "089", "--name", "pc", "--dial-delay", "300"}))
        return false;
    WriteProfileString("SerialDevices", "COM1", eibSide.slave.c_str());
    WriteProfileString("SerialDevices", "COM2", pcSide.slave.c_str());
    return true;
}

AdaptersOnOneLine::~AdaptersOnOneLine()
{
    eibSide.stop();
    pcSide.stop();
    if (!lineDir.empty())
        removeTree(lineDir);
}

void SimProcess::stop()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    if (!recordPath.empty()) {
        std::remove(recordPath.c_str());
        recordPath.clear();
    }
}

std::string SimProcess::received() const
{
    std::ifstream in(recordPath);
    std::string bytes, line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string time, hex;
        if (fields >> time >> hex)
            bytes += static_cast<char>(std::stoi(hex, nullptr, 16));
    }
    return bytes;
}

DialogRun runExchange(const ExchangeRunOptions& options)
{
    run = RunState{};
    run.procedure = options.procedure;
    current = &options;

    QTimer watcher;
    bool shotRunning = false;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (run.dialog == nullptr || !IsWindow(run.dialog))
            return;
        qint64 elapsed = run.clock.elapsed();
        if (!shotRunning && options.screenshotRunning && elapsed >= 900) {
            saveScreenshot(run.dialog, options.screenshotRunning);
            shotRunning = true;
        }
        noteEnd();
        if ((options.pressAfterMs >= 0 && elapsed >= options.pressAfterMs) ||
            elapsed >= options.limitMs) {
            run.outcome.status = itemText(run.dialog, StatusField);
            press();
        }
    });
    // The wrapped procedure notes the end itself; the program's runner is watched.
    watcher.start(options.runner != nullptr ? 10 : 100);

    PlatformSetDialogHook([](HWND dialog) {
        if (run.dialog == nullptr)
            startClocks(dialog);
    });
    if (options.runner != nullptr) {
        options.runner();
    } else {
        DLGPROC procedure = MakeProcInstance(countingProc, instanceHandle);
        DialogBox(instanceHandle, "Send", mainWindow, procedure);
        FreeProcInstance(procedure);
    }
    PlatformSetDialogHook(nullptr);
    if (run.pressed)
        run.outcome.closeSeconds = static_cast<double>(run.pressClock.nsecsElapsed()) / 1e9;
    return run.outcome;
}
