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
extern const char ReservedSetNameText[];
extern const char LineBreakSetNameText[];
extern const char UnwritableSetNameText[];
