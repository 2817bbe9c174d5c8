// SPDX-License-Identifier: MIT
// The exchange log: a record of every exchange with an adapter that a support person can ask
// for, appended to $XDG_STATE_HOME/revuvodi/exchange.log (default ~/.local/state/revuvodi;
// folder 0700, file 0600). At 1 MiB the log moves to exchange.log.1, one generation kept.
//
//   beginExchangeLog(outcome, used)  the header line: date and time, program version, the
//                                    side, the COM name with the device it led to, the speed
//                                    (or what of them the profile lacks). From now on every
//                                    byte that crosses a port is recorded (the serial
//                                    functions' tap), one line per line sent and per line
//                                    received, with the wall time to the millisecond and
//                                    control bytes escaped (\n \r \x00)
//   noteExchangeLog(text)            one line of the program's own (a reason, a signal)
//   endExchangeLog(outcome)          how the exchange ended (describeOutcome); the record stops
//                                    and the file is closed
//   exchangeLogPath()                where the log is now; never nullptr
//
// Texts are Windows-1252 and written as UTF-8. Nothing here fails its caller or waits for
// more than one small write: a log that cannot be written is said once on stderr and the
// exchange goes on without it.
#pragma once

#include "link/exchange_outcome.h"
#include "platform/types.h"

void beginExchangeLog(const ExchangeOutcome& outcome, const ExchangeSettingsUsed& used);
void noteExchangeLog(LPCSTR text);
void endExchangeLog(const ExchangeOutcome& outcome);
LPCSTR exchangeLogPath();
