// SPDX-License-Identifier: MIT
// The two adapter sequences that the exchange engine runs.
#pragma once

#include "link/at_exchange.h"

extern const ExchangeScript PcSideScript;
extern const ExchangeScript EibSideScript;

extern const char PcStartText[];
extern const char DiallingText[];
extern const char EibTitleText[];
extern const char EibStartText[];
extern const char FirmwareWarningText[];
extern const char WarningCaption[];
extern const char EibConfiguredText[];
extern const char EibConfiguredPartlyText[];

// The register commands, written into command (at most size-1 characters).
void composePcRegisterCommand(char* command, int size, const char* localMsn, int s27Value,
                              int s28Value);
void composeEibRegisterCommand(char* command, int size, const char* dialNumber, int msnOff,
                               int zeroPrefixMode);
// The S99 value of the PC side: the digit's value when localMsn is one character, else 0.
int endSelectionDigit(const char* localMsn);
// The text after the first blank of a dial number; empty when it has none.
const char* subscriberPart(const char* dialNumber);
