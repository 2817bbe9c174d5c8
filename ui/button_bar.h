// SPDX-License-Identifier: MIT
// The main window's drawing: the button bar of three pictures that the window paints
// itself, the status line, and in the small style the current settings as text.
#pragma once

#include "platform/windows.h"

extern WORD pressedButton; // 0, or 1, 2, 4 for the button held
extern const char ConfigButtonText[];
extern const char ParamsButtonText[];
extern const char SendButtonText[];

void paintMainWindow();
void pressButtonBar(LPARAM position);
void releaseButtonBar(LPARAM position);
void loseFocus();
