// SPDX-License-Identifier: MIT
// The fixed keys of the program's profile section, moved between the profile and the
// current settings at well-defined moments.
#pragma once

#include "platform/windows.h"

// While the main window is created: style, timers, numbers, current set; places and shows
// window (the main window) as SIZE says.
void loadSettings(HWND window);
// When the main window is destroyed: STYLE and SIZE of window, DISPSTYLE, S27, S28, ISDN_NR.
void saveSettings(HWND window);
// Right after start-up: COM and BAUD.
void loadPortSettings();
// When the interface dialog is confirmed: COM, BAUD, LOCAL_MSN.
void saveInterfaceSettings();

// The four numbers of a SIZE value; 0 (and the defaults 10 10 100 50) when it holds fewer.
int readWindowSize(const char* text, int numbers[4]);
