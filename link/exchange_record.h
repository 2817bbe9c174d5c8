// SPDX-License-Identifier: MIT
// The record of each exchange in the exchange log: its header, the program's notes (why a
// port did not open, why an exchange could not start) and the end text the dialog shows.
// What crosses the port between them the serial functions record themselves.
#pragma once

#include "link/at_exchange.h"

extern const char CancelledText[];
extern const char NotStartedText[];
extern const char LocalNumberMissingText[];
extern const char DialNumberMissingText[];

// The header, with the side, the port and the speed of the current settings.
void beginExchangeRecord(const ExchangeScript& script);
void noteExchangeRecord(LPCSTR text);
// Ends the record with this text; nothing when no record is open (it has ended already).
void endExchangeRecord(LPCSTR endText);
// Ends the record with the status text that the exchange dialog shows now.
void endExchangeRecordAsShown(HWND dialog);
// Why an exchange cannot start although the port opened: the missing number, or nullptr.
LPCSTR missingNumberText();
