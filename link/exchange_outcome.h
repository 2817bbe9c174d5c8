// SPDX-License-Identifier: MIT
// How an exchange ended and what it learned on the way: one record per exchange, set in one
// place when the exchange ends (endExchange), and the settings it ran with. The dialog's end
// texts and gauge, the exchange log's end line, the exit status without a window, the history
// and the protocol all read these records; nothing reads a control back to learn how an
// exchange ended.
//
// Texts are Windows-1252, NUL-terminated, each cut to its field (copyField).
#pragma once

#include <cstdint>

// Which adapter an exchange talks to: a field of its script, never found by comparing
// addresses.
enum ExchangeSide : short {
    NoSide = 0,
    PcSide = 1,  // the adapter that stays at the PC; it dials
    EibSide = 2, // the adapter that goes to the EIB bus coupler
};

// What the exchange does to the adapter.
enum ExchangeAction : short {
    ConfigureAction = 0, // reset, registers, store (EIB side), listing, dial (PC side)
    CheckAction = 1,     // asks what the adapter holds and changes nothing
};

enum OutcomeKind : short {
    OutcomeRunning = 0,      // started, not ended yet (or never started at all)
    EibConfigured = 1,       // the EIB side is configured and allows the EIB protocol
    EibConfiguredPartly = 2, // the same, with the firmware warning (no zeros before numbers)
    Connected = 3,           // the PC side dialled and the call stands
    DialReleased = 4,        // the PC side dialled and the call was released
    TimedOut = 5,            // no expected reply while configuring
    DialTimedOut = 6,        // no CONNECT or RELEASE while dialling
    EibNotAllowed = 7,       // the S96 line forbids the EIB protocol
    Cancelled = 8,           // ended by the user (button, Escape) or a signal while it ran
    PortNotOpened = 9,       // the port did not open; detail says why
    NumberMissing = 10,      // the PC side's number or the dial number is missing
    DeviceGone = 11,         // the device went away in the middle
    OverallTimeOut = 12,     // without a window: no expected line for the overall limit
    CheckMatches = 13,       // the check: the adapter holds what the set would write
    CheckDiffers = 14,       // the check: detail names each difference
    CheckUnreadable = 15,    // the check: detail names what could not be read
    PortNotConfigured = 16,  // COM or BAUD is missing from the profile; detail says which
};

struct ExchangeOutcome {
    short kind;                // OutcomeKind
    short side;                // ExchangeSide
    short action;              // ExchangeAction
    short firmwareVariant;     // 1 "210", 2 "210-2", 0 when none was recognised
    char firmwareReply[32];    // the line the adapter answered to ATI, as read
    char registerCommand[100]; // the register command as sent (its inner line feed kept)
    char listing[1024];        // the lines read after AT&V, each ended by "\n"
    char eibLine[256];         // the S96 line of the listing
    char dialLine[256];        // the CONNECT or RELEASE line
    char endText[256];         // the end text as the dialog shows it ("\r\n" between lines)
    char detail[512];          // why it did not start; the check's differences; a note
    std::int64_t startedAt;    // wall clock, milliseconds since 1970-01-01 00:00 UTC
    std::int64_t endedAt;      // 0 while running
};

// The settings an exchange ran with, taken when it starts.
struct ExchangeSettingsUsed {
    char setName[100];   // the current parameter set; may be empty
    char localMsn[20];   // the PC side's number
    char dialNumber[40]; // area code, one blank, subscriber number
    char areaCode[20];   // the part of dialNumber before its first blank
    char subscriber[20]; // the part after it
    short s27;           // the register values this side is sent; -1 for one it is not sent
    short s28;
    short s59;
    short s99;
    short msnOff;
    char portName[10];
    char device[256]; // the device the COM name led to when the exchange started
    char baudText[10];
};
