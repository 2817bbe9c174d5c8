// SPDX-License-Identifier: MIT
// The record of each exchange: how it ended and what it learned on the way (ExchangeOutcome),
// and the settings it ran with (ExchangeSettingsUsed). It is begun when an exchange dialog
// starts, learns from the engine as the conversation goes, and is ended once, by the engine's
// endExchange, by the button or Escape, or by an exchange that cannot start. The observers of
// ExchangeHost (the exchange log, the history) hear of its begin, its notes and its end.
#pragma once

#include <cstdint>

#include "link/at_exchange.h"

extern const char CancelledText[];
extern const char NotStartedText[];
extern const char LocalNumberMissingText[];
extern const char DialNumberMissingText[];
extern const char PortMissingText[];
extern const char SpeedMissingText[];
extern const char PortAndSpeedMissingText[];
extern const char PcSideName[];
extern const char EibSideName[];

// The exchange that runs, or the last one that ended.
extern ExchangeOutcome CurrentOutcome;
extern ExchangeSettingsUsed CurrentSettingsUsed;

// Takes the settings the script's exchange runs with and opens the record (a record still
// open is ended as cancelled first).
void beginExchangeRecord(const ExchangeScript& script);
// A note of the program's (why the port did not open, a signal): kept in the record's detail
// and told to the log.
void noteExchangeRecord(LPCSTR text);
// Ends the record: its kind, the end text the dialog shows (nullptr: none) and a detail
// (nullptr: none); then tells the observers. Nothing when no record is open: it has ended
// already.
void endExchangeRecord(OutcomeKind kind, LPCSTR endText, LPCSTR detail);
// The two halves of it, for an end that the dialog shows in between: the record says how
// the exchange ended, the dialog shows that, and then the observers hear of it (once).
void settleOutcome(OutcomeKind kind, LPCSTR endText, LPCSTR detail);
void tellExchangeEnded();
bool exchangeRecordOpen();

// What the engine learns on the way.
void recordFirmwareReply(LPCSTR line, short firmwareVariant);
void recordRegisterCommand(LPCSTR command);
void recordListingLine(LPCSTR line);
void recordEibLine(LPCSTR line);
void recordDialLine(LPCSTR line);

// How an exchange ended, in words: the end text the dialog showed or, for an exchange that
// showed none, what became of it ("abgebrochen", "nicht gestartet" and why). Copies at most
// size-1 characters; returns text.
LPSTR describeOutcome(const ExchangeOutcome& outcome, LPSTR text, int size);
// The wall clock in milliseconds since 1970, as an outcome's start and end are kept.
std::int64_t wallClockMilliseconds();
// "PC-Seite" or "EIB-Seite"; "-" for no side or one that a damaged record names.
LPCSTR exchangeSideName(short side);
// The word for what an exchange did, a configuration or a check, as the log, the history
// and the protocol name it.
LPCSTR exchangeActionName(short action);
// Why an exchange cannot start although the port opened: the missing number, or nullptr.
LPCSTR missingNumberText();
// What of the port is missing from the profile, or nullptr when both name and speed are set.
LPCSTR missingPortText();
