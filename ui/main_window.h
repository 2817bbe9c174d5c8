// SPDX-License-Identifier: MIT
// The main window: its class, its procedure, and its repaint.
#pragma once

#include "platform/windows.h"
#include "resources/resource_ids.h"

extern const char MainClassName[]; // "Zelkc2fClass"
extern const char MainTitle[];     // "ZELK Trivo Konfiguration"

LRESULT CALLBACK MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

ATOM registerMainClass(HINSTANCE instance);
int createMainWindow(HINSTANCE instance);

// Repaints the main window at once; erase first fills it with the class brush.
void repaintMainWindow(BOOL erase);
