// SPDX-License-Identifier: MIT
// What the exchange needs of the program around it, in one record that the program fills at
// start-up: where it keeps its instance and its main window, the two settings dialogs that an
// exchange which cannot start offers instead, and the observers that hear of every exchange's
// begin, notes and end (the exchange log, the history). So the engine never names the
// program's windows or files, and the program's folders reach the engine, never the reverse.
//
// A member left null is not used: no dialog is offered, no observer told, the main window
// and the instance are null, and no overall limit applies.
#pragma once

#include "link/exchange_outcome.h"
#include "platform/windows.h"

struct ExchangeHostRecord {
    const HINSTANCE* instance;      // where the program keeps its instance (the gauge's tiles)
    const HWND* owner;              // where it keeps the main window (owner of the port's boxes)
    void (*offerInterfaceDialog)(); // the port is not set up or does not open
    void (*offerParameterDialog)(); // a number is missing
    void (*exchangeBegins)(const ExchangeOutcome& outcome, const ExchangeSettingsUsed& used);
    void (*exchangeNoted)(const ExchangeOutcome& outcome, LPCSTR text);
    // Once per exchange, when its record has ended (also for one that never started).
    void (*exchangeEnded)(const ExchangeOutcome& outcome, const ExchangeSettingsUsed& used);
    // Where nobody is there to cancel (no window): the longest an exchange waits, in
    // milliseconds, for a line that moves it on, whatever else arrives; then it ends as
    // OverallTimeOut. 0: no such limit, the user ends a wait with the button.
    DWORD overallLimit;
};

extern ExchangeHostRecord ExchangeHost;

HINSTANCE hostInstance();
HWND hostOwner();
