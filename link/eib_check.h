// SPDX-License-Identifier: MIT
// The check of the adapter for the EIB side, which writes nothing: what that adapter holds
// of what the EIB side's exchange writes, and the pieces that compare it.
//
//   EibCheckScript                      the check's conversation: AT, ATE0Q0, ATI, ATS27?,
//                                       ATS28?, ATS59?, ATS96?, ATS99?, AT&V
//   expectHolding(command, holding)     what a register command of the EIB side writes
//   listedMsn(listing, msn, size)       the MSN that an AT&V listing shows; false for none
//   describeDifferences(expected, read, eibAllowed, text, size)
//                                       each difference as a line ("S59 ist 0, erwartet 2"),
//                                       "\r\n" between them; the number of differences
#pragma once

#include "link/at_exchange.h"

extern const ExchangeScript EibCheckScript;

extern const char CheckTitleText[];
extern const char CheckStartText[];
extern const char CheckResetSequence[];
extern const char ReadingRegistersText[];
extern const char CheckMatchesText[];
extern const char CheckDiffersText[];
extern const char CheckUnreadableText[];
extern const char MsnNotListedText[];

// The registers the EIB side's exchange writes, in the order the check reads them.
constexpr int CheckedRegisterCount = 5;
extern const short CheckedRegisters[CheckedRegisterCount]; // 27, 28, 59, 96, 99

struct EibHolding {
    short values[CheckedRegisterCount]; // as CheckedRegisters; -1 for one not known
    char msn[24];
    bool msnKnown;
};

void expectHolding(const char* registerCommand, EibHolding& holding);
bool listedMsn(const char* listing, char* msn, int size);
int describeDifferences(const EibHolding& expected, const EibHolding& read, bool eibAllowed,
                        char* text, int size);
