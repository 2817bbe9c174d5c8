// SPDX-License-Identifier: MIT
// The simulated adapter as a child process, and a whole exchange run through the program's
// own runner with real timers.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/windows.h"

struct SimProcess {
    pid_t pid = -1;
    std::string slave;      // the pty the program opens as its port
    std::string recordPath; // every byte the adapter received, with its time

    // Starts adapter-sim with these options (and --record); false when it does not come up.
    bool start(const std::vector<std::string>& options);
    void stop();
    // The bytes received so far, in order.
    std::string received() const;
    ~SimProcess() { stop(); }
};

// The two adapters of a commissioning on one simulated ISDN line (a scratch folder of its
// own, removed with it): the EIB side (area code 012) as COM1 and the PC side (089, whose
// dial is answered after 300 ms) as COM2 of the profile in use. start() is false when
// either does not come up.
struct AdaptersOnOneLine {
    std::string lineDir;
    SimProcess eibSide;
    SimProcess pcSide;
    bool start();
    ~AdaptersOnOneLine();
};

struct DialogRun {
    bool ended = false;      // the button read "OK" before the time limit
    std::string status;      // control 104 at the end
    std::string command;     // control 101
    std::string reply;       // control 102
    int ticks = 0;           // WM_TIMER messages the dialog handled
    double seconds = 0;      // from the dialog's start to the end of the exchange
    double closeSeconds = 0; // from pressing the button to DialogBox returning
    double longestGap = 0;   // longest time between two ticks, in seconds
    double cpuSeconds = 0;   // processor time of this process over the same span
};

struct ExchangeRunOptions {
    void (*runner)() = nullptr;  // the program's runner, e.g. runPcSideExchange
    DLGPROC procedure = nullptr; // or the side's dialog procedure, wrapped to count ticks
    int limitMs = 20000;         // the button is pressed after this long in any case
    int pressAfterMs = -1;       // >= 0: press the button this long after the start
    const char* screenshotRunning = nullptr; // file names under <build>/screenshots
    const char* screenshotEnd = nullptr;
};

// Runs the program's message loop until the main window is gone (true) or the time is up, when
// the program is told to end as Beenden would (false).
bool runProgramUntilQuit(int limitMs);

// Runs the SEND dialog modally with the main window as owner, through the program's runner
// or with the procedure wrapped so that ticks are counted.
DialogRun runExchange(const ExchangeRunOptions& options);
