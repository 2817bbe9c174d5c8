// SPDX-License-Identifier: MIT
// The interface configuration dialog "KONFIGURATION": COM port, speed and the PC-side number.
#pragma once

#include "platform/windows.h"

BOOL CALLBACK interfaceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void drawSwitchPicture(HWND dialog, const DRAWITEMSTRUCT* request);

// The decimal digits of text, in order, into a field of size bytes.
void keepDigits(char* field, int size, const char* text);
