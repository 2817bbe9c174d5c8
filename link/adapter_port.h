// SPDX-License-Identifier: MIT
// The one serial port through which the program talks to a terminal adapter.
#pragma once

#include "platform/windows.h"

struct AdapterPortRecord {
    short commId; // negative while no port is open
    DCB dcb;      // the port's settings as last applied
};

extern AdapterPortRecord AdapterPort;

// 0 when the port is open and set up (also when it was open already); -1 after the user
// has been told why it is not.
int openAdapterPort();
// Harmless when no port is open.
void closeAdapterPort();

// Reads an unsigned decimal number the way the port's speed is read from its text: leading
// blanks skipped, reading stops at the first non-digit. 1 when a number was read.
int readUnsignedDecimal(const char* text, std::uint32_t* value);
