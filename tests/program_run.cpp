// SPDX-License-Identifier: MIT
#include "program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "test_files.h"

// Starts the program with its output going to two files in a temporary folder and turns its wait
// status into a ProgramRun. The constructor prepares the arguments, environment and files, then
// forks; the waiting methods share the child's pid, its wait status and the reaped flag. A child
// can be waited for successfully only once, so each wait checks that flag first. The destructor
// removes the folder, so finish() must copy the output before then.
extern char** environ;

namespace
{

// The test's environment with the display's variables removed and the changes made. Built
// before the fork: the child of a process with threads only opens, duplicates and executes.
std::vector<std::string> environmentFor(const Environment& changes)
{
    Environment all = {{"DISPLAY", std::nullopt},
                       {"WAYLAND_DISPLAY", std::nullopt},
                       {"QT_QPA_PLATFORM", std::nullopt}};
    // The caller's changes come after the three removals and therefore win: {"DISPLAY", ":1"} puts
    // DISPLAY back with that value.
    all.insert(all.end(), changes.begin(), changes.end());
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : all)
            changed = changed || change.first == name;
        if (!changed)
            entries.push_back(text);
    }
    // Where a name is changed twice, the later change counts.
    for (std::size_t i = 0; i < all.size(); ++i) {
        bool later = false;
        for (std::size_t j = i + 1; j < all.size(); ++j)
            later = later || all[j].first == all[i].first;
        // A name whose last change has no value gets no entry, which removes it.
        if (!later && all[i].second)
            entries.push_back(all[i].first + "=" + *all[i].second);
    }
    return entries;
}

// The pointers lead into the strings passed in, which must stay alive and unchanged until execve.
// The closing null marks the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

Environment underHomes(const std::string& stateHome, const std::string& dataHome)
{
    return {{"REVUVODI_WIN_INI", std::nullopt},
            {"XDG_STATE_HOME", stateHome},
            {"XDG_DATA_HOME", dataHome}};
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments,
                               const Environment& changes)
{
    char pattern[] = "/tmp/revuvodi-run-XXXXXX";
    // On failure child stays -1 and folder empty: ended() is then true at once and finish()
    // reports that nothing was started.
    if (mkdtemp(pattern) == nullptr)
        return;
    folder = pattern;
    const std::string program = std::string(std::getenv("REVUVODI_BUILD_DIR")) + "/revuvodi";
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = environmentFor(changes);
    std::vector<char*> argv = pointersTo(argumentTexts);
    std::vector<char*> envp = pointersTo(environmentTexts);
    // Close-on-exec applies to these descriptors but not to their dup2 copies, so the program
    // keeps only 1 and 2.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    int out = open((folder + "/stdout").c_str(), flags, 0600);
    int err = open((folder + "/stderr").c_str(), flags, 0600);
    if (out >= 0 && err >= 0) {
        child = fork();
        if (child == 0) {
            dup2(out, 1);
            dup2(err, 2);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    if (out >= 0)
        close(out);
    if (err >= 0)
        close(err);
}

RunningProgram::~RunningProgram()
{
    // Once reaped, the pid may belong to another process and must not be signalled.
    if (child > 0 && !reaped) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (!folder.empty())
        removeTree(folder);
}

bool RunningProgram::ended()
{
    if (child <= 0)
        return true;
    if (!reaped && waitpid(child, &waitStatus, WNOHANG) == child)
        reaped = true;
    return reaped;
}

bool RunningProgram::endsWithin(std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!ended()) {
        // The deadline is checked after ended(), so a program that has already ended gives true
        // even with a deadline of zero.
        if (std::chrono::steady_clock::now() > end)
            return false;
        usleep(5000);
    }
    return true;
}

bool RunningProgram::signalWhen(int signal, const std::function<bool()>& when,
                                std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool held = false;
    // The condition is asked before the program's end is checked, so one that holds just as the
    // program ends still counts.
    while (!(held = when()) && !ended() && std::chrono::steady_clock::now() <= end)
        usleep(5000);
    // If the program exits after this check, its pid stays reserved until it is reaped here, so
    // the signal cannot reach another process.
    if (!ended())
        kill(child, signal);
    return held;
}

ProgramRun RunningProgram::finish()
{
    ProgramRun run;
    if (child <= 0) {
        run.err = "the program could not be started";
        return run;
    }
    // This wait has no time limit; calling endsWithin() first bounds it.
    if (!reaped && waitpid(child, &waitStatus, 0) == child)
        reaped = true;
    if (!reaped) {
        run.err = "the program's end could not be awaited";
        return run;
    }
    if (WIFSIGNALED(waitStatus)) {
        run.signal = WTERMSIG(waitStatus);
        // For example, SIGTERM (15) gives 143 and SIGKILL (9) gives 137.
        run.status = 128 + run.signal;
    } else {
        run.status = WEXITSTATUS(waitStatus);
    }
    run.out = readAll(folder + "/stdout");
    run.err = readAll(folder + "/stderr");
    return run;
}

ProgramRun runProgram(const std::vector<std::string>& arguments, const Environment& changes)
{
    // The temporary lives until finish() has built the result, then its folder is removed.
    return RunningProgram(arguments, changes).finish();
}
