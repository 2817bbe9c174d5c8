// SPDX-License-Identifier: MIT
// The two program-wide handles, stored by WinMain and the main window's procedure and read
// wherever a bitmap is loaded or a dialog or message box needs the main window as owner.
// Defined in ui/winmain.cpp, beside the program's entry.
#pragma once

#include "platform/windows.h"

extern HINSTANCE instanceHandle; // the program instance, stored first thing by WinMain
extern HWND mainWindow;          // the owner of every dialog that has no dialog as owner
