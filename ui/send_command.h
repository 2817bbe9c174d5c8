// SPDX-License-Identifier: MIT
// One exchange without a window, for `revuvodi --send pc|eib`.
#pragma once

#include "platform/windows.h"

// Runs the SEND dialog with the side's own procedure and engine, unseen, with the settings
// and current parameter set of the profile. Each status text the dialog shows is printed as
// a line on stdout, the end text last. Returns the exit status: 0 the exchange succeeded,
// 1 it failed, 2 it could not start, 128 + the signal when one ended it.
int runExchangeWithoutWindow(int side);

// True while such an exchange runs: the settings dialogs it would offer are not shown.
bool exchangeWithoutWindow();
// What the exchange would have offered instead of starting: the interface dialog (the port)
// or the parameter dialog (a number).
void noteSettingsDialogNotShown(BOOL interfaceDialog);
