// SPDX-License-Identifier: MIT
// One exchange without a window, for `revuvodi --send pc|eib`.
#pragma once

// Runs the SEND dialog with the side's own procedure and engine (PcSide or EibSide), unseen,
// with the settings and current parameter set of the profile. Each status text the dialog
// shows is printed as a line on stdout, the end text last. The settings dialogs that an
// exchange which cannot start would offer are not shown: the reason goes to stderr. Returns
// the exit status: 0 the exchange succeeded, 1 it failed, 2 it could not start, 128 + the
// signal when one ended it.
int runExchangeWithoutWindow(int side);
