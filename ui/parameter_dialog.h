// The parameter-set dialog "PARAMETER": the EIB side's number and timers, kept as named sets.
#pragma once

#include "platform/windows.h"

BOOL CALLBACK parameterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

extern const char MissingNumberText[]; // "keine ISDN-Nummer angegeben!"
extern const char DeleteQuestionText[];
extern const char BadSetNameText[];

// 1 when name can be the key of a set record without touching the section's other keys.
int isUsableSetName(const char* name);
// 1 when name is one of the section's fixed keys or a name-index key, in any letter case.
int isReservedKey(const char* name);
