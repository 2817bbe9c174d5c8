// SPDX-License-Identifier: MIT
// Another copy of the program writing the history, for the tests of kills and of two writers.
//
//   history_writer PATH SET FIRST LAST
//
// Waits for the end of its standard input (so that several can be started at once), then for
// i = FIRST .. LAST (LAST < 0: until killed) appends one row of the set SET whose detail is
// "SET i". Exits 1 when a row cannot be written. When descriptor 3 is open, one byte goes to
// it after the first row, so that a test knows it is running.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "program/history/history.h"
#include "tests/writer_process.h"

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    waitForStartSignal();
    setHistoryPath(argv[1]);
    const long first = std::strtol(argv[3], nullptr, 10);
    const long last = std::strtol(argv[4], nullptr, 10);
    ExchangeOutcome outcome{};
    ExchangeSettingsUsed used{};
    outcome.kind = EibConfigured;
    outcome.side = EibSide;
    std::snprintf(outcome.endText, sizeof outcome.endText, "Trivo21 erfolgreich konfiguriert");
    std::snprintf(outcome.listing, sizeof outcome.listing, "%s",
                  std::string(sizeof outcome.listing - 1, 'L').c_str());
    std::snprintf(used.setName, sizeof used.setName, "%s", argv[2]);
    std::snprintf(used.portName, sizeof used.portName, "COM1");
    std::snprintf(outcome.registerCommand, sizeof outcome.registerCommand, "%s",
                  std::string(sizeof outcome.registerCommand - 1, 'R').c_str());
    for (long i = first; last < 0 || i <= last; ++i) {
        std::snprintf(outcome.detail, sizeof outcome.detail, "%s %ld", argv[2], i);
        outcome.startedAt = i;
        if (appendToHistory(outcome, used) != HistoryOk)
            return 1;
        if (i == first)
            tellStarted();
    }
    return 0;
}
