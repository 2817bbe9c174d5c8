// SPDX-License-Identifier: MIT
// The program built beside the tests ($REVUVODI_BUILD_DIR/revuvodi) as a process without a
// display: started with arguments and an environment of the test's choosing, its standard
// output and standard error kept in files of its own until it has ended.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    int status = -1; // exit status, or 128 + signal for a death by signal
    int signal = 0;  // the signal it died of; 0 when it exited
    std::string out;
    std::string err;
};

// What a run changes in the environment it takes from the test: each name set to its value,
// or removed where it has none (std::nullopt). DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM are removed in every run: the program finds no display.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A run with no profile from the environment (it names one with --profile, or uses none),
// the exchange log under stateHome and the history under dataHome.
Environment underHomes(const std::string& stateHome, const std::string& dataHome);

// A running copy of the program. Ended and reaped when it goes out of scope, killed where it
// still runs, so that a test that stops early leaves no process behind.
class RunningProgram
{
  public:
    explicit RunningProgram(const std::vector<std::string>& arguments,
                            const Environment& changes = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return child; }
    // Whether it has ended, without waiting.
    bool ended();
    // Waits for its end up to the deadline; true when it has ended.
    bool endsWithin(std::chrono::milliseconds deadline);
    // Waits until `when` holds, the program ends or the deadline passes, then sends the signal
    // unless it has ended; true when `when` held.
    bool signalWhen(int signal, const std::function<bool()>& when,
                    std::chrono::milliseconds deadline);
    // Waits for its end: its status and all it wrote.
    ProgramRun finish();

  private:
    pid_t child = -1;
    bool reaped = false;
    int waitStatus = 0;
    std::string folder; // holds stdout and stderr
};

// Runs the program to its end.
ProgramRun runProgram(const std::vector<std::string>& arguments, const Environment& changes = {});
