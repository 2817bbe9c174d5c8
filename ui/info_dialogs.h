// SPDX-License-Identifier: MIT
// The about box and the commissioning help: they only show text.
#pragma once

#include "platform/windows.h"

BOOL CALLBACK infoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void runAboutDialog();
void runHelpDialog();
