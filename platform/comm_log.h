// SPDX-License-Identifier: MIT
// The exchange log: a record of every exchange with an adapter that a support person can ask
// for, appended to $XDG_STATE_HOME/revuvodi/exchange.log (default ~/.local/state/revuvodi;
// folder 0700, file 0600). At 1 MiB the log moves to exchange.log.1, one generation kept.
//
//   ExchangeLogBegin(side, name, speed)  the header line: date and time, program version, the
//                                        side, the COM name with the device it leads to, the
//                                        speed. From now on every byte the serial functions
//                                        move on that COM name is recorded, one line per line
//                                        sent and per line received, with the wall time to the
//                                        millisecond and control bytes escaped (\n \r \x00)
//   ExchangeLogNote(text)                one line of the program's own (a reason, a warning)
//   ExchangeLogEnd(text)                 the end text; the record stops and the file is closed
//   ReportProblem(text)                  one line on stderr: "revuvodi: " and the text
//   PlatformExchangeLogPath()            where the log is now; never nullptr
//
// Texts are Windows-1252 and written as UTF-8. Nothing here fails its caller or waits for
// more than one small write: a log that cannot be written is said once on stderr and the
// exchange goes on without it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

void ExchangeLogBegin(LPCSTR side, LPCSTR comName, LPCSTR speed);
void ExchangeLogNote(LPCSTR text);
void ExchangeLogEnd(LPCSTR text);
void ReportProblem(LPCSTR text);
const char* PlatformExchangeLogPath();

// Called by the serial functions with the bytes the program sent or received on a port.
void CommLogSent(const std::string& comName, const char* bytes, std::size_t count);
void CommLogReceived(const std::string& comName, const char* bytes, std::size_t count);
