// SPDX-License-Identifier: MIT
// The protocol's rows from the history, and the protocol of a set by its name, as the window
// and the command line make it.
//
//   protocolRowsOf(setName, rows)   the set's exchanges, oldest first (its name matched as the
//                                   profile matches set names): their number, 0 when none is
//                                   recorded (also when there is no history yet), -1 when the
//                                   history cannot be read (historyProblem() says why)
//   isKnownSet(setName)             the profile holds a record under the name
//   protocolMissing(setName, reason, size)  0 when the set has a protocol to make; 2 with
//                                   the reason in German when not (no such set, no exchange
//                                   recorded, history unreadable)
//   writeSetProtocol(setName, path, reason, size)  the set's protocol as a PDF file at path:
//                                   0, or 2 with the reason in German (no such set, no
//                                   exchange recorded, history unreadable, file not written)
//   printSetProtocol(setName, dc, reason, size)     the same as a print job on a printer DC
#pragma once

#include <vector>

#include "program/protocol.h"

int protocolRowsOf(const char* setName, std::vector<ProtocolRow>* rows);
bool isKnownSet(const char* setName);
int protocolMissing(const char* setName, char* reason, int size);
int writeSetProtocol(const char* setName, const char* path, char* reason, int size);
int printSetProtocol(const char* setName, HDC dc, char* reason, int size);
