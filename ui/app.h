// The two program-wide handles and the runners of the program's modal dialogs.
#pragma once

#include "platform/windows.h"

extern HINSTANCE instanceHandle; // the program instance, stored first thing by WinMain
extern HWND mainWindow;          // the owner of every dialog that has no dialog as owner

void runInterfaceDialog();
void runParameterDialog();
void runPcSideExchange();
void runEibSideExchange();
void repaintMainWindow(BOOL erase);
// Runs a modal dialog of the program with the main window as owner; its result is not used.
void runDialog(LPCSTR templateName, DLGPROC procedure);
