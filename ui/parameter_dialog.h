// SPDX-License-Identifier: MIT
// The parameter-set dialog "PARAMETER": the EIB side's number and timers, kept as named sets.
#pragma once

#include "platform/windows.h"

BOOL CALLBACK parameterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

extern const char MissingNumberText[]; // "keine ISDN-Nummer angegeben!"
extern const char DeleteQuestionText[];
extern const char BadSetNameText[];
extern const char ReservedSetNameText[];
extern const char LineBreakSetNameText[];
extern const char UnwritableSetNameText[];
