// SPDX-License-Identifier: MIT
// The runners of the program's modal dialogs: each opens its dialog with the main window as
// owner and returns when it has closed.
#pragma once

#include "platform/windows.h"

// Gives the exchange what it needs of the window: the two handles and the settings dialogs it
// offers when it cannot start.
void connectExchangeHost();

void runInterfaceDialog();
void runParameterDialog();
void runPcSideExchange();
void runEibSideExchange();
void runEibCheck();
// Runs a modal dialog of the program with the main window as owner; its result is not used.
void runDialog(LPCSTR templateName, DLGPROC procedure);
