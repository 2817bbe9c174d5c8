// SPDX-License-Identifier: MIT
// The commissioning protocol ("Inbetriebnahmeprotokoll") of one installation, that is of one
// parameter set: its name and numbers, the date, for each side the latest exchange with what
// went into the adapter and what it answered, a verdict for the installation, and below the
// list of all the set's exchanges. Drawn with the same calls as the screen on a printer DC,
// on A4, one page where it fits; every page has the program's name and version and the page
// number at its foot.
//
//   ProtocolRow                    one exchange of the set: how it ended, the settings it used
//   ProtocolInput                  the set, its rows oldest first, and when the protocol is made
//   judgeInstallation(rows, n, v)  the verdict: both sides done and connected, or what is
//                                  missing or failed, side by side
//   sentMsn(command, text, size)   the MSN that a register command gave the adapter ("AT$M=...")
//   sentRegisters(command, text, size)  the register line of a register command
//   formatWhen(ms, text, size)     a time as "25.12.2026 16:42:05", local time
//   drawProtocol(dc, input)        draws the protocol into the document open on the printer DC,
//                                  page by page (StartPage, EndPage); the pages drawn, or -1
//                                  when a page could not be begun or ended
//   printProtocol(dc, input)       the protocol as one print job on the printer DC: 0, or -1
//                                  when the job failed (nothing is printed then)
//   writeProtocolPdf(input, path)  the protocol as a PDF file: 0, or -1 when the file cannot be
//                                  written (a file that was there stays as it was)
#pragma once

#include <cstdint>

#include "link/exchange_outcome.h"
#include "platform/types.h"

extern const char ProtocolTitle[]; // "Inbetriebnahmeprotokoll"

struct ProtocolRow {
    ExchangeOutcome outcome;
    ExchangeSettingsUsed used;
};

struct ProtocolInput {
    const char* setName;
    const ProtocolRow* rows; // the set's exchanges, oldest first
    int count;
    std::int64_t madeAt; // milliseconds since 1970-01-01 00:00 UTC
};

enum SideState : short {
    SideNotDone = 0, // nothing has reached the adapter of this side
    SideDone = 1,    // EIB side configured (a check does not configure it); PC side connected
    SideFailed = 2,  // the side's latest exchange that counts did not succeed
};

struct InstallationVerdict {
    bool complete;     // both sides done
    short eibState;    // SideState
    short pcState;     // SideState
    int eibConfigured; // the row of the EIB side's latest configuring exchange; -1 for none
    int eibChecked;    // the row of a check of the EIB side after it (or without one); -1
    int pcConfigured;  // the row of the PC side's latest exchange; -1 for none
    char text[600];    // the verdict in words, "\r\n" between its lines
};

void judgeInstallation(const ProtocolRow* rows, int count, InstallationVerdict* verdict);
LPSTR sentMsn(const char* registerCommand, LPSTR text, int size);
LPSTR sentRegisters(const char* registerCommand, LPSTR text, int size);
LPSTR formatWhen(std::int64_t milliseconds, LPSTR text, int size);

int drawProtocol(HDC dc, const ProtocolInput* input);
int printProtocol(HDC dc, const ProtocolInput* input);
int writeProtocolPdf(const ProtocolInput* input, const char* path);
