// The interface configuration and parameter-set dialogs.
#pragma once

#include "platform/windows.h"

BOOL CALLBACK interfaceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK parameterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void drawSwitchPicture(HWND dialog, const DRAWITEMSTRUCT* request);

// The decimal digits of text, in order, into a field of size bytes.
void keepDigits(char* field, int size, const char* text);

extern const char MissingNumberText[]; // "keine ISDN-Nummer angegeben!"
extern const char DeleteQuestionText[];
extern const char BadSetNameText[];

// 1 when name can be the key of a set record without touching the section's other keys.
int isUsableSetName(const char* name);
// 1 when name is one of the section's fixed keys or a name-index key, in any letter case.
int isReservedKey(const char* name);
